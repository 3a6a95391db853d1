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
TEST_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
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
        self.args = []
        self.server = None
        self.folder = None

    def story(self, campaign, character):
        """The story harness beside the program, playing a campaign (the
        fixture "old_mill" is installed first) with repeatable dice."""
        if campaign == "old_mill":
            shutil.copytree(os.path.join(TEST_DATA, "campaigns", campaign),
                            os.path.join(self.documents, "Tavrune", "campaigns", campaign))
        self.program = os.path.join(os.path.dirname(self.program), "tavrune_story_harness")
        self.args = ["--campaign", campaign, "--character", character]
        self.env["TAVRUNE_DICE_SEED"] = "1"

    def game(self):
        """The shipped hero two turns into the shipped campaign, saved as the
        last session by the terminal player, so the window resumes it."""
        env = dict(os.environ, TAVRUNE_DOCUMENTS_DIR=self.documents)
        subprocess.run([self.cli, "play", "--campaign", "sunken_vault", "--character", "Tamsin Harrow",
                        "--choose", "descend", "--choose", "follow_colonnade"],
                       env=env, check=True, stdout=subprocess.DEVNULL)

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
        # The store's network module travels with the program.
        module = os.path.join(os.path.dirname(self.program), "libtavrune_network.so")
        if os.path.exists(module):
            shutil.copy(module, self.folder)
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


def tab_to(app, role, name, description=None, limit=30):
    """Presses Tab until that control has the keyboard focus."""
    for _ in range(limit):
        node = app.focused()
        if node is not None and node.getRoleName() == role and node.name == name \
                and (description is None or node.description == description):
            return node
        app.key("Tab")
        app.wait_for(lambda: app.focused() != node, describe="the focus to move")
    raise AssertionError(f'Tab never reached {role} "{name}"')


def library_keyboard(app):
    """The library by keyboard: the focus ring on a card's "Uninstall" badge."""
    library(app)
    tab_to(app, "push button", "Uninstall", WAGER)
    settle(app)


library_keyboard.prepare = lambda setting: setting.install("lamplighters_wager")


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


def settled(app):
    """Waits until the screen stops changing (cross-fades over, pictures loaded)."""
    import hashlib

    def grab():
        shot = subprocess.run(["import", "-display", app.session.display, "-window", "root",
                               "rgb:-"], env=app.session.env, check=True, capture_output=True)
        return hashlib.sha1(shot.stdout).hexdigest()
    last = [grab()]

    def unchanged():
        now = grab()
        same = now == last[0]
        last[0] = now
        return same
    app.wait_for(unchanged, describe="the screen to settle")


def story_node(app):
    """The first node of the shipped campaign: its picture, text and choices."""
    app.wait_for_node("push button", "Take the slick stair down toward the vault")
    app.wait_for_node("heading", "EBB STAIR")
    settled(app)


def story_locked_choice(app):
    """The barnacled gate, whose doors stay locked until the ward is quieted."""
    app.press(app.wait_for_node("push button", "Take the slick stair down toward the vault"))
    app.press(app.wait_for_node("push button", "Walk up to the barnacled doors"))
    app.wait_for_node("heading", "BARNACLED GATE")
    app.wait_for_node("label", "The ward still burns across the seam of the doors.")
    settled(app)


def story_dice_dialog(app):
    """A dice check over the story screens, its outcome shown."""
    app.press(app.wait_for_node("push button", "Take the slick stair down toward the vault"))
    app.press(app.wait_for_node("push button", "Follow the fallen colonnade along the wall"))
    app.press(app.wait_for_node("push button", "Leap from column to fallen column"))
    app.wait_for_node("push button", "Continue Story")
    settled(app)


def story_offline_picture(app):
    """A scene whose picture is missing: the offline panel, and locked choices of every kind."""
    app.wait_for_node("label", "SCENE VISUAL OFFLINE")
    app.wait_for_node("push button", "Walk to the mill race")
    settled(app)


# The story screens, shown by the story harness until the game frame places them.
for shot in (story_node, story_locked_choice, story_dice_dialog):
    shot.prepare = lambda setting: setting.story("sunken_vault", "Tamsin Harrow")
story_offline_picture.prepare = lambda setting: setting.story("old_mill", "Wren")


def shell_control(app, name):
    """A control of the game shell: a top-bar button when wide, a tab of the
    bottom bar when narrow."""
    return app.wait_for(lambda: app.find("push button", name) or app.find("page tab", name),
                        describe=f'the control "{name}"')


def in_game(app):
    """The resumed game in the shell: the colonnade, two turns in."""
    shell_control(app, "Map")
    app.wait_for_node("heading", "FALLEN COLONNADE")


def game(app):
    in_game(app)
    settled(app)


def game_keyboard(app):
    """The game by keyboard: the focus ring on the first choice card."""
    in_game(app)
    tab_to(app, "push button", "Leap from column to fallen column")
    settled(app)


def game_sheet(control, pane):
    def shot(app):
        in_game(app)
        app.press(shell_control(app, control))
        app.wait_for_node("panel", pane)
        settled(app)
    return shot


def game_dice(app):
    """A dice check in the game: the dialog over the story."""
    in_game(app)
    app.press(app.wait_for_node("push button", "Leap from column to fallen column"))
    app.wait_for_node("push button", "Continue Story")
    settled(app)


def game_roster(app):
    """The roster opened from the game, the hero in play marked."""
    in_game(app)
    app.press(app.wait_for_node("push button", "Select Character"))
    app.wait_for_node("push button", "Tamsin Harrow")
    settled(app)


def game_text_200(app):
    """The game with the story text at its largest (Ctrl+= five times)."""
    in_game(app)
    app.focus()
    for _ in range(5):
        app.key("ctrl+equal")
    import time
    time.sleep(2.0)  # the message saying the size goes after 1.5 s
    settled(app)


def open_reading(app):
    app.press(app.wait_for_node("push button", "Reading"))
    app.wait_for_node("panel", "Reading")


def game_reading(app):
    """The "Reading" sheet over the game."""
    in_game(app)
    open_reading(app)
    settled(app)


def game_high_contrast(app):
    """The game after "High contrast" was turned on in the "Reading" sheet."""
    in_game(app)
    open_reading(app)
    app.press(app.wait_for_node("check box", "High contrast"))
    app.key("Escape")
    app.wait_gone("panel", "Reading")
    settled(app)


# The game shell at each size: wide, narrow (with its bottom bar) and full HD,
# each with the three sheets it opens and a dice check.
SIZES = {"wide": (1280, 800), "narrow": (800, 1280), "full_hd": (1920, 1080)}
GAME_SHOTS = {}
for layout, size in SIZES.items():
    for name, shot in (("game", game),
                       ("game_keyboard", game_keyboard),
                       ("game_map", game_sheet("Map", "Location map")),
                       ("game_progress", game_sheet("Story", "Campaign progress")),
                       ("game_character", game_sheet("Character", "Character Sheet")),
                       ("game_dice", game_dice),
                       ("game_roster", game_roster),
                       ("game_text_200", game_text_200),
                       ("game_reading", game_reading),
                       ("game_high_contrast", game_high_contrast)):
        def sized(app, shot=shot):
            shot(app)
        sized.prepare = Setting.game
        sized.size = size
        GAME_SHOTS[f"{name}_{layout}"] = sized


def narrow(shot):
    """The same screen in a window of the narrow layout's size."""
    def sized(app):
        shot(app)
    sized.prepare = getattr(shot, "prepare", None)
    sized.size = SIZES["narrow"]
    return sized


# name -> function(app) that brings the freshly started window to the screen;
# a function's optional `prepare(setting)` runs before the program starts, and
# its optional `size` (width, height) is the window's size (1280 x 800 when absent).
SHOTS = {
    "window": window,
    "library": library,
    "library_keyboard": library_keyboard,
    "empty_library": empty_library,
    "store": store,
    "store_installing": store_installing,
    "uninstall_dialog": uninstall_dialog,
    "story_node": story_node,
    "story_locked_choice": story_locked_choice,
    "story_dice_dialog": story_dice_dialog,
    "story_offline_picture": story_offline_picture,
    "library_narrow": narrow(library),
    "store_narrow": narrow(store),
    "uninstall_dialog_narrow": narrow(uninstall_dialog),
    **GAME_SHOTS,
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
    # One display (libatspi binds to the first bus it sees), as large as the
    # largest window; each window is resized to its shot's size at the top
    # left, and the shot is cut to the window.
    sizes = {name: getattr(SHOTS[name], "size", SIZES["wide"]) for name in names}
    screen = (max(width for width, _ in sizes.values()), max(height for _, height in sizes.values()))
    with Session(width=screen[0], height=screen[1]) as session:
        for name in names:
            take(session, program, output, name, sizes[name], screen)


def take(session, program, output, name, size, screen):
    with tempfile.TemporaryDirectory() as documents:
        setting = Setting(program, documents)
        try:
            prepare = getattr(SHOTS[name], "prepare", None)
            if prepare:
                prepare(setting)
            app = session.launch(setting.program, documents, args=setting.args, extra_env=setting.env)
            try:
                if size != SIZES["wide"]:  # the size the window opens at
                    app.wait_for_node("frame", TITLE)
                    app.resize(*size)
                SHOTS[name](app)
                path = os.path.join(output, name + ".png")
                app.screenshot(path)
                if size != screen:
                    subprocess.run(["mogrify", "-crop", f"{size[0]}x{size[1]}+0+0", "+repage", path],
                                   check=True)
                print(path)
            finally:
                app.quit()
        finally:
            setting.close()

if __name__ == "__main__":
    main(sys.argv[1:])
