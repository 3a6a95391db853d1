#!/usr/bin/python3
"""Saves PNGs of the roster and the character sheet, drawn by OpenGL (Mesa)
under Xvfb through the screen harness: the shipped hero, and a character with
several campaigns in progress and a completion log.

Usage: character_screens_shots.py PATH/TO/tavrune_screen_harness HARNESS.qml OUTPUT_DIR
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import Session  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def veteran(documents):
    """Maren Voss with three campaigns in progress (one no longer installed)
    and two finished runs; the downloaded Fogbound Ferry is installed."""
    characters = os.path.join(documents, "Tavrune", "characters")
    os.makedirs(characters)
    shutil.copy(os.path.join(SOURCE, "tests", "data", "characters", "maren_voss.json"), characters)
    shutil.copytree(os.path.join(SOURCE, "content", "server", "fogbound_ferry"),
                    os.path.join(documents, "Tavrune", "campaigns", "fogbound_ferry"))


def open_roster(app, button):
    import pyatspi
    app.wait_for(lambda: (node := app.find("push button", button)) is not None
                 and node.getState().contains(pyatspi.STATE_ENABLED), describe=button)
    app.press(app.find("push button", button))
    app.wait_for_node("push button", "Campaign Library")


def settle(app):
    # Pictures load asynchronously; the sheet slides in for 250 ms.
    import time
    time.sleep(1.2)


def scroll_sheet(app, clicks):
    x, y = app.center(app.wait_for_node("dialog", None))
    app.xdotool("mousemove", str(x), str(y), "click", "--repeat", str(clicks), "--delay", "30", "5")


# (name, preparation of the documents folder, steps to the screen, further
# shots after scrolling the sheet by a number of wheel clicks).
SHOTS = [
    ("roster_sunken_vault", None, lambda app: open_roster(app, "Roster for The Sunken Vault"), []),
    ("sheet_shipped_hero", None, lambda app: (
        open_roster(app, "Roster for The Sunken Vault"),
        app.press(app.wait_for_node("push button", "Tamsin Harrow")),
        app.wait_for_node("push button", "Embark")), [("sheet_shipped_hero_below", 20)]),
    ("roster_veteran", veteran, lambda app: open_roster(app, "Roster without campaign"), []),
    ("sheet_veteran", veteran, lambda app: (
        open_roster(app, "Roster without campaign"),
        app.press(app.wait_for_node("push button", "Maren Voss")),
        app.wait_for_node("push button", "Select")),
     [("sheet_veteran_inventory", 12), ("sheet_veteran_campaigns", 10), ("sheet_veteran_log", 30)]),
]


def main(arguments):
    if len(arguments) < 3:
        sys.exit(__doc__)
    harness, page, output = (os.path.abspath(a) for a in arguments[:3])
    os.makedirs(output, exist_ok=True)
    with Session(width=1280, height=800) as session:
        for name, prepare, steps, scrolled in SHOTS:
            with tempfile.TemporaryDirectory() as documents:
                if prepare:
                    prepare(documents)
                app = session.launch(harness, documents, args=[page])
                try:
                    steps(app)
                    settle(app)
                    print(app.screenshot(os.path.join(output, name + ".png")))
                    for below, clicks in scrolled:
                        scroll_sheet(app, clicks)
                        settle(app)
                        print(app.screenshot(os.path.join(output, below + ".png")))
                finally:
                    app.quit()


if __name__ == "__main__":
    main(sys.argv[1:])
