#!/usr/bin/python3
"""The whole journey in the real window under Xvfb, driven through the
accessibility bus: first start on an empty documents folder, library, roster,
character sheet, "Embark", turns with a dice check, the "Map" and "Story"
sheets, back to the library, quit, start again: the game resumes on the same
node.

Usage: journey_e2e_test.py PATH/TO/tavrune [unittest arguments]
"""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase  # noqa: E402

TAVRUNE = None
VAULT = "The Sunken Vault"
HERO = "Tamsin Harrow"


class JourneyTest(SessionTestCase):
    def launch(self, documents):
        return self.start(TAVRUNE, documents)

    @staticmethod
    def choose(app, text):
        app.press(app.wait_for_node("push button", text))

    @staticmethod
    def saved_node(documents):
        path = os.path.join(documents, "Tavrune", "characters", "tamsin_harrow.json")
        with open(path, encoding="utf-8") as file:
            hero = json.load(file)
        progress = hero["campaign_progress"]["sunken_vault"]
        return progress.get("current_node_id") or progress.get("currentNodeId")

    @staticmethod
    def button_names(app):
        return sorted(node.name for node in app.find_all("push button"))

    def open_and_close_sheet(self, app, control, pane):
        app.press(app.wait_for_node("push button", control))
        app.wait_for_node("panel", pane)
        app.key("Escape")
        app.wait_gone("panel", pane)

    def test_first_start_play_leave_and_resume(self):
        with tempfile.TemporaryDirectory() as documents:
            app = self.launch(documents)

            # First start: the library, nothing to resume.
            app.press(app.wait_for_node("push button", VAULT))
            # No character chosen yet: the roster, then the hero's sheet, then "Embark".
            app.press(app.wait_for_node("push button", HERO))
            app.press(app.wait_for_node("push button", "Embark"))

            # The game: a few turns and a dice check through the dialog.
            app.wait_for_node("push button", "Map")
            app.wait_for_node("heading", "EBB STAIR")
            self.choose(app, "Take the slick stair down toward the vault")
            self.choose(app, "Follow the fallen colonnade along the wall")
            app.wait_for_node("heading", "FALLEN COLONNADE")
            self.choose(app, "Leap from column to fallen column")
            proceed = app.wait_for_node("push button", "Continue Story")
            verdicts = [text for text in app.texts() if "(Target >= 12)" in text]
            self.assertEqual(len(verdicts), 1, app.texts())
            app.press(proceed)
            app.wait_gone("push button", "Continue Story")
            app.wait_for(lambda: self.saved_node(documents) != "colonnade_rubble",
                         describe="the turn after the check saved")

            # The sheets beside the story.
            self.open_and_close_sheet(app, "Map", "Location map")
            self.open_and_close_sheet(app, "Story", "Campaign progress")

            node = self.saved_node(documents)
            buttons_in_game = self.button_names(app)

            # Back to the library; the game is saved.
            app.press(app.find("push button", "Campaign Library"))
            app.wait_for_node("push button", VAULT)
            app.wait_gone("push button", "Map")
            self.assertEqual(self.saved_node(documents), node)
            app.quit()

            # Start again: the last session resumes on the same node.
            again = self.launch(documents)
            again.wait_for_node("push button", "Map")
            again.wait_for(lambda: self.button_names(again) == buttons_in_game,
                           describe="the same node's choices on screen again")
            self.assertEqual(self.saved_node(documents), node)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
