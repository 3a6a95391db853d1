#!/usr/bin/python3
"""Files that change under the running window, under Xvfb through the
accessibility bus. The game is The Ring Road (kill_mid_turn/ring_road),
installed as a downloaded campaign, with its one choice "Walk on".

- The campaign uninstalled by hand mid-game: the chapter plays on from memory
  and keeps saving, the sheets open, leaving shows the library.
- The campaign re-installed at a new version mid-game: the chapter in play
  goes on; the next start of the campaign plays the new version.
- The character file replaced or damaged by another program: the next turn
  keeps the file found beside it and says so; the game's progress is saved.
- The documents folder read-only: every failed turn says "Progress could not
  be saved: ..." and the game plays on; once writable, turns save again.
- The key-value store's file removed, then locked by another program: play
  goes on, the window quits cleanly and starts again.

Usage: files_under_window_e2e_test.py PATH/TO/tavrune PATH/TO/tavrune-cli
"""

import json
import os
import shutil
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase  # noqa: E402

TAVRUNE = None
CLI = None
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kill_mid_turn", "ring_road")
HERO = "Tamsin Harrow"
CHOICE = "Walk on"
STORE = "tavrune_boxes.sqlite3"


class FilesUnderWindowTest(SessionTestCase):
    def setUp(self):
        self.documents = tempfile.mkdtemp(prefix="tavrune-files-")
        self.addCleanup(self.cleanup)
        self.campaign = os.path.join(self.documents, "Tavrune", "campaigns", "ring_road")
        self.characters = os.path.join(self.documents, "Tavrune", "characters")
        self.character = os.path.join(self.characters, "tamsin_harrow.json")
        shutil.copytree(FIXTURE, self.campaign)
        subprocess.run([CLI, "--documents", self.documents, "play", "--campaign", "ring_road",
                        "--character", HERO], check=True, stdout=subprocess.DEVNULL)

    def cleanup(self):
        for folder in (self.documents, self.characters):
            if os.path.isdir(folder):
                os.chmod(folder, 0o755)
        shutil.rmtree(self.documents, ignore_errors=True)

    def launch(self, program=None, args=()):
        app = self.start(program or TAVRUNE, self.documents, args=args)
        app.wait_for_node("push button", CHOICE, timeout=30)
        return app

    def moves(self):
        with open(self.character, encoding="utf-8") as file:
            return json.load(file)["campaign_progress"]["ring_road"]["moves"]

    def walk(self, app):
        """Plays one turn and waits until the window shows its moves counter."""
        before = self.shown_moves(app)
        app.press(app.wait_for_node("push button", CHOICE))
        app.wait_for(lambda: self.shown_moves(app) == before + 1, describe="the turn on screen")

    @staticmethod
    def shown_moves(app):
        for node in app.find_all():
            if node.name and node.name.startswith("MOVES "):
                return int(node.name.split()[1])
        raise AssertionError("no moves counter on screen")

    @staticmethod
    def wait_for_message(app, start):
        """The short message at the bottom of the window (an alert) that begins so."""
        return app.wait_for(lambda: next((node.name for node in app.find_all("alert")
                                          if node.name.startswith(start)), None),
                            describe=f'a message "{start}..."')

    def quit_alive(self, app):
        """Quits a window that is still running; it must end by the request."""
        self.assertTrue(app.alive(), app.log())
        self.assertIn(app.quit(), (0, -signal.SIGTERM), app.log())

    def open_sheets(self, app):
        for control, pane in (("Map", "Location map"), ("Story", "Campaign progress")):
            app.press(app.wait_for_node("push button", control))
            app.wait_for_node("panel", pane)
            app.key("Escape")
            app.wait_gone("panel", pane)

    def test_campaign_uninstalled_mid_game(self):
        app = self.launch()
        self.walk(app)
        shutil.rmtree(self.campaign)
        self.walk(app)
        self.walk(app)
        self.assertEqual(self.moves(), 3)
        self.open_sheets(app)
        app.press(app.wait_for_node("push button", "Campaign Library"))
        app.wait_gone("push button", CHOICE)
        app.wait_for_node("push button", "The Sunken Vault")
        self.assertTrue(app.alive())
        self.assertEqual(self.moves(), 3)

    def test_campaign_reinstalled_at_a_new_version_mid_game(self):
        app = self.launch()
        self.walk(app)
        story_file = os.path.join(self.campaign, "chapter_01", "story.json")
        with open(story_file, encoding="utf-8") as file:
            story = json.load(file)
        for node in story["nodes"].values():
            node["text"] = node["text"].replace("The road goes on", "The new road runs on")
        with open(story_file, "w", encoding="utf-8") as file:
            json.dump(story, file)
        self.walk(app)
        self.assertFalse(any("new road" in text for text in app.texts()))
        # Leaving and opening the campaign again plays the new version where the game stood.
        app.press(app.wait_for_node("push button", "Campaign Library"))
        app.press(app.wait_for_node("push button", "The Ring Road"))
        app.wait_for(lambda: any("The new road runs on past the south ford" in text
                                 for text in app.texts()), describe="the new version's text")
        self.assertEqual(self.moves(), 2)

    def test_character_file_changed_by_another_program(self):
        app = self.launch()
        self.walk(app)
        for number, foreign in enumerate((b'{"name": "Tamsin Harrow", "level": 9}',
                                          b'{"name": "Tamsin Har'), start=1):
            with open(self.character, "wb") as file:
                file.write(foreign)
            self.walk(app)
            self.wait_for_message(app, "The character file was changed by another program.")
            kept = sorted(name for name in os.listdir(self.characters)
                          if name.startswith("tamsin_harrow.json.changed-"))
            self.assertEqual(len(kept), number, kept)
            found = [name for name in kept
                     if open(os.path.join(self.characters, name), "rb").read() == foreign]
            self.assertEqual(len(found), 1, kept)
            self.assertEqual(self.moves(), 1 + number)
        # Its own file again: the next turn saves without a word.
        self.walk(app)
        self.assertEqual(self.moves(), 4)

    def test_documents_folder_read_only(self):
        # Root ignores folder permissions unless it gives up that capability.
        program, args = TAVRUNE, ()
        if os.geteuid() == 0:
            drop = ("--bounding-set=-dac_override,-dac_read_search",
                    "--inh-caps=-dac_override,-dac_read_search")
            if subprocess.run(["setpriv", *drop, "true"], capture_output=True).returncode != 0:
                self.skipTest("root here cannot give up its override of folder permissions")
            program, args = "setpriv", (*drop, TAVRUNE)
        app = self.launch(program, args)
        self.walk(app)
        for folder in (self.documents, self.characters):
            os.chmod(folder, stat.S_IRUSR | stat.S_IXUSR | stat.S_IRGRP | stat.S_IXGRP)
        for turn in range(2):
            self.walk(app)
            self.wait_for_message(app, "Progress could not be saved: ")
        failures = [line for line in app.log().splitlines()
                    if line.startswith("[GameController] Save failed: ")]
        self.assertEqual(len(failures), 2, app.log())
        self.assertEqual(self.moves(), 1)
        for folder in (self.documents, self.characters):
            os.chmod(folder, 0o755)
        self.walk(app)
        self.assertEqual(self.moves(), 4)

    def test_key_value_store_removed_then_locked(self):
        app = self.launch()
        os.remove(os.path.join(self.documents, STORE))
        self.walk(app)
        self.quit_alive(app)

        # Started again, the store is made anew.
        app = self.launch()
        self.assertTrue(os.path.exists(os.path.join(self.documents, STORE)))
        lock = sqlite3.connect(os.path.join(self.documents, STORE), isolation_level=None)
        self.addCleanup(lock.close)
        lock.execute("BEGIN EXCLUSIVE")
        self.walk(app)
        self.quit_alive(app)

        # Locked at start-up: the window starts without it and says so in its log.
        app = self.launch()
        self.walk(app)
        self.assertIn("[KeyValueStore] Starting without the key-value store: database is locked",
                      app.log())
        lock.execute("ROLLBACK")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
