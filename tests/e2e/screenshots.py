#!/usr/bin/python3
"""Saves a PNG of every screen of the real window, drawn by OpenGL (Mesa) under Xvfb.

Usage: screenshots.py PATH/TO/tavrune OUTPUT_DIR [NAME...]

Each shot starts the program afresh on its own temporary documents folder,
brings it to one screen through the accessibility bus and saves
OUTPUT_DIR/<name>.png. A new screen adds one function to SHOTS.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import Session  # noqa: E402

TITLE = "Tavrune: Interactive Non-Fiction"


def window(app):
    """The application frame as it first appears."""
    frame = app.wait_for_node("frame", TITLE)
    x, y = app.center(frame)
    app.wait_for(lambda: app.pixel(x, y) == "#0b1120", describe="the first frame")


# name -> function(app) that brings the freshly started window to the screen.
SHOTS = {
    "window": window,
}


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__)
    program, output = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    names = arguments[2:] or list(SHOTS)
    unknown = [name for name in names if name not in SHOTS]
    if unknown:
        sys.exit("unknown shots: " + ", ".join(unknown) + "; known: " + ", ".join(SHOTS))
    os.makedirs(output, exist_ok=True)
    with Session(width=1280, height=800) as session:
        for name in names:
            with tempfile.TemporaryDirectory() as documents:
                app = session.launch(program, documents)
                try:
                    SHOTS[name](app)
                    path = app.screenshot(os.path.join(output, name + ".png"))
                    print(path)
                finally:
                    app.quit()


if __name__ == "__main__":
    main(sys.argv[1:])
