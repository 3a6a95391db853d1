#!/usr/bin/python3
"""Saves a PNG of every screen of the real window, drawn by OpenGL (Mesa) under Xvfb.

Usage: screenshots.py PATH/TO/tavrune OUTPUT_DIR [NAME...]

Each shot starts the program afresh on its own temporary documents folder,
brings it to one screen through the accessibility bus and saves
OUTPUT_DIR/<name>.png. A new screen adds one function to SHOTS.
"""

import json
import os
import shutil
import subprocess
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


CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
WAGER = "The Lamplighter's Wager"


class Setting:
    """What a shot needs before the program starts: campaigns already in the
    documents folder, a local campaign server as the production server, a
    bundle without shipped campaigns. Stops what it started."""

    def __init__(self, program, documents):
        self.program = program
        self.cli = os.path.join(os.path.dirname(program), "tavrune-cli")
        self.documents = documents
        self.env = {}
        self.server = None
        self.folder = None

    def install(self, name):
        shutil.copytree(os.path.join(CONTENT, "server", name),
                        os.path.join(self.documents, "Tavrune", "campaigns", name))

    def serve(self, rate=0):
        self.server = subprocess.Popen([self.cli, "serve", os.path.join(CONTENT, "server"), "--port", "0",
                                        "--rate", str(rate)],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = self.server.stdout.readline().split()[-1]
        self.env["TAVRUNE_CAMPAIGN_SERVER"] = "http://127.0.0.1:" + port

    def without_shipped_campaigns(self):
        """A copy of the program beside a bundle whose registry lists nothing."""
        self.folder = tempfile.mkdtemp()
        shutil.copytree(os.path.join(os.path.dirname(self.program), "assets"),
                        os.path.join(self.folder, "assets"))
        with open(os.path.join(self.folder, "assets", "registry.json"), "w") as registry:
            json.dump({"installed_campaign_paths": []}, registry)
        self.program = shutil.copy(self.program, self.folder)

    def close(self):
        if self.server is not None and self.server.poll() is None:
            self.server.terminate()
            self.server.wait(5)
            self.server.stdout.close()
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)


def find_described(app, role, name, description):
    return app.wait_for(lambda: next((node for node in app.find_all(role, name)
                                      if node.description == description), None),
                        describe=f'{role} "{name}" for {description}')


def tap_beside_the_sheet(app):
    """A real click on the dimmed barrier left of the bottom sheet (720 wide, centred)."""
    import pyatspi
    frame = app.find("frame", TITLE)
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    app.xdotool("mousemove", "--sync", str(extents.x + 40), str(extents.y + extents.height // 2),
                "click", "1")


def settle(app):
    """Lets animations (sheet, dialog, pictures) come to rest."""
    import time
    time.sleep(1.0)


def library(app):
    """The library with the shipped campaign and a downloaded one."""
    app.wait_for_node("push button", "The Sunken Vault")
    app.wait_for_node("push button", WAGER)
    settle(app)


library.prepare = lambda setting: setting.install("lamplighters_wager")


def empty_library(app):
    """Nothing installed: the store opened by itself; closed, it leaves the empty library."""
    app.wait_for_node("push button", "Install")
    settle(app)
    tap_beside_the_sheet(app)
    app.wait_for_node("push button", "Open Campaign Store")
    settle(app)


empty_library.prepare = lambda setting: (setting.without_shipped_campaigns(), setting.serve())


def store(app):
    """The store: one campaign installed and current, one to install."""
    app.wait_for_node("push button", WAGER)
    app.press(app.wait_for_node("push button", "Campaign Store"))
    find_described(app, "push button", "Installed", WAGER)
    find_described(app, "push button", "Install", "The Fogbound Ferry")
    settle(app)


store.prepare = lambda setting: (setting.install("lamplighters_wager"), setting.serve())


def store_installing(app):
    """The store while a campaign downloads from a slow server: its progress,
    the other rows' buttons disabled."""
    app.press(app.wait_for_node("push button", "Campaign Store"))
    app.press(find_described(app, "push button", "Install", "The Fogbound Ferry"))
    find_described(app, "push button", "Installing...", "The Fogbound Ferry")
    settle(app)


store_installing.prepare = lambda setting: setting.serve(rate=8000)


def uninstall_dialog(app):
    """The question before a downloaded campaign is uninstalled."""
    app.press(find_described(app, "push button", "Uninstall", WAGER))
    app.wait_for(lambda: app.find("dialog"), describe="the uninstall dialog")
    settle(app)


uninstall_dialog.prepare = lambda setting: setting.install("lamplighters_wager")


# name -> function(app) that brings the freshly started window to the screen;
# a function's optional `prepare(setting)` runs before the program starts.
SHOTS = {
    "window": window,
    "library": library,
    "empty_library": empty_library,
    "store": store,
    "store_installing": store_installing,
    "uninstall_dialog": uninstall_dialog,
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
                setting = Setting(program, documents)
                try:
                    prepare = getattr(SHOTS[name], "prepare", None)
                    if prepare:
                        prepare(setting)
                    app = session.launch(setting.program, documents, extra_env=setting.env)
                    try:
                        SHOTS[name](app)
                        path = app.screenshot(os.path.join(output, name + ".png"))
                        print(path)
                    finally:
                        app.quit()
                finally:
                    setting.close()


if __name__ == "__main__":
    main(sys.argv[1:])
