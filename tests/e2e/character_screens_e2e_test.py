#!/usr/bin/python3
"""The roster and the character sheet in a real window under Xvfb, driven
through the accessibility bus: open the roster, open a sheet, "Embark".

Usage: character_screens_e2e_test.py PATH/TO/tavrune_screen_harness HARNESS.qml [unittest arguments]
"""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase  # noqa: E402

HARNESS = None
PAGE = None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def enabled(node):
    import pyatspi
    return node is not None and node.getState().contains(pyatspi.STATE_ENABLED)


class CharacterScreensTest(SessionTestCase):
    def launch(self, documents):
        return self.start(HARNESS, documents, args=[PAGE])

    def open_roster(self, app, button):
        app.wait_for(lambda: enabled(app.find("push button", button)), describe=button)
        app.press(app.find("push button", button))
        app.wait_for_node("push button", "Campaign Library")

    def sheet_texts(self, app):
        """Every text of the open sheet, scrolling it from top to bottom with the wheel."""
        x, y = app.center(app.wait_for_node("dialog", None))
        seen = set(app.texts())
        for _ in range(12):
            app.xdotool("mousemove", str(x), str(y), "click", "--repeat", "3", "--delay", "30", "5")
            seen.update(app.texts())
        return seen

    def in_game(self, app):
        return next((t for t in app.texts() if t.startswith("In game: ")), None)

    def test_shipped_hero_embarks_from_the_roster(self):
        with tempfile.TemporaryDirectory() as documents:
            app = self.launch(documents)
            self.open_roster(app, "Roster for The Sunken Vault")
            self.assertIn("SELECT CHARACTER", app.texts())
            for control in ("Select Character", "Create Character"):
                self.assertIsNotNone(app.find("push button", control), control)

            app.press(app.wait_for_node("push button", "Tamsin Harrow"))
            embark = app.wait_for_node("push button", "Embark")
            texts = self.sheet_texts(app)
            for expected in ("HP 18 / 18", "\u00a4 15", "Level 1 Salvager", "CAMPAIGNS IN PROGRESS",
                             "No active campaigns in progress.", "No completed campaign runs yet."):
                self.assertIn(expected, texts)
            app.press(embark)

            game = app.wait_for(lambda: self.in_game(app), describe="the game to start")
            self.assertTrue(game.startswith("In game: sunken_vault chapter_01 at "), game)
            app.wait_gone("push button", "Embark")
            with open(os.path.join(documents, "last_session.json")) as file:
                self.assertEqual(json.load(file), {"last_character": "Tamsin Harrow",
                                                   "last_campaign_id": "sunken_vault"})
            self.assertTrue(os.path.exists(
                os.path.join(documents, "Tavrune", "characters", "tamsin_harrow.json")))

    def open_veteran(self, documents):
        """The veteran Maren Voss in the documents folder, her sheet opened from
        the roster without a campaign."""
        characters = os.path.join(documents, "Tavrune", "characters")
        os.makedirs(characters)
        shutil.copy(os.path.join(SOURCE, "tests", "data", "characters", "maren_voss.json"),
                    characters)
        app = self.launch(documents)
        self.open_roster(app, "Roster without campaign")
        app.press(app.wait_for_node("push button", "Maren Voss"))
        return app

    def test_veteran_resumes_a_campaign_from_its_sheet(self):
        with tempfile.TemporaryDirectory() as documents:
            app = self.open_veteran(documents)
            app.wait_for_node("push button", "Select")
            texts = self.sheet_texts(app)
            # Without a campaign the money badge shows the default coin.
            for expected in ("HP 9 / 22", "\U0001FA99 27", "2026-12-14 21:42", "CHAPTER 2",
                             "UNINSTALLED", "LANTERN MARKET", "SALT ROAD", "COMPLETED", "Old Key",
                             "x3", "Moves: 41  \u2022  Score: 350  \u2022  \u00a4 27"):
                self.assertIn(expected, texts)

            # The shipped campaign's card is a button named by its title; the
            # uninstalled one is not pressable.
            cards = app.find_all("push button", "The Sunken Vault", showing=False)
            self.assertEqual(len(cards), 1)
            self.assertIsNone(app.find("push button", "LANTERN MARKET", showing=False))
            app.press(cards[0])
            game = app.wait_for(lambda: self.in_game(app), describe="the game to resume")
            self.assertEqual(game, "In game: sunken_vault chapter_02 at stacks_edge")

    def test_selection_without_campaign_asks_for_the_library(self):
        with tempfile.TemporaryDirectory() as documents:
            app = self.open_veteran(documents)
            app.press(app.wait_for_node("push button", "Select"))
            app.wait_for(lambda: "Library for Maren Voss" in app.texts(), describe="the library")
            with open(os.path.join(documents, "last_session.json")) as file:
                self.assertEqual(json.load(file), {"last_character": "Maren Voss",
                                                   "last_campaign_id": ""})


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    HARNESS = os.path.abspath(sys.argv.pop(1))
    PAGE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
