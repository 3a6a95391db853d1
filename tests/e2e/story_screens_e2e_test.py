#!/usr/bin/python3
"""The story screens in a real window under Xvfb, played through the accessibility bus.

The screens are shown by the story harness (tests/e2e/story_harness), which
starts a campaign and lays out the scene picture and the story text as the
game frame's wide layout does. Choices are found by their text and pressed as
assistive technology presses them.

Usage: story_screens_e2e_test.py PATH/TO/tavrune_story_harness TEST_DATA_DIR [unittest arguments]
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase  # noqa: E402

HARNESS = None
TEST_DATA = None


class StoryScreensTest(SessionTestCase):
    def launch(self, campaign, character, seed="1"):
        documents = tempfile.mkdtemp(prefix="tavrune-story-")
        self.addCleanup(shutil.rmtree, documents, True)
        if campaign == "old_mill":
            shutil.copytree(os.path.join(TEST_DATA, "campaigns", campaign),
                            os.path.join(documents, "Tavrune", "campaigns", campaign))
        return self.start(HARNESS, documents,
                          args=["--campaign", campaign, "--character", character],
                          extra_env={"TAVRUNE_DICE_SEED": seed})

    @staticmethod
    def choice(app, text):
        return app.wait_for_node("push button", text)

    def choose(self, app, text):
        app.press(self.choice(app, text))

    def description(self, app):
        return "\n".join(app.texts())

    def test_plays_turns_a_dice_check_a_death_and_a_restart(self):
        app = self.launch("sunken_vault", "Tamsin Harrow")
        self.choice(app, "Take the slick stair down toward the vault")
        app.wait_for_node("heading", "EBB STAIR")
        self.choose(app, "Take the slick stair down toward the vault")
        self.choose(app, "Walk up to the barnacled doors")
        app.wait_for_node("heading", "BARNACLED GATE")

        # A locked choice: its lock line is its description; pressing it does nothing.
        locked = self.choice(app, "Put your shoulder to the doors and go in")
        self.assertEqual(locked.description, "The ward still burns across the seam of the doors.")
        app.press(locked)
        self.choose(app, "Step back to the foot of the stair")
        self.choose(app, "Follow the fallen colonnade along the wall")
        app.wait_for_node("heading", "FALLEN COLONNADE")

        # A dice check through the dialog.
        leap = self.choice(app, "Leap from column to fallen column")
        self.assertEqual(leap.description, "Check: DEXTERITY (athletics) (DC 12)")
        app.press(leap)
        app.wait_for_node("dialog", None)
        app.wait_for_node("label", "DEXTERITY (DC 12)")
        proceed = app.wait_for_node("push button", "Continue Story")
        verdicts = [text for text in app.texts() if "(Target >= 12)" in text]
        self.assertEqual(len(verdicts), 1, app.texts())
        self.assertTrue(any(text.startswith("Formula: ") for text in app.texts()))
        app.press(proceed)
        app.wait_gone("push button", "Continue Story")
        if verdicts[0].startswith("FAILURE"):
            self.choose(app, "Limp on to the breach")

        # On through the breach to the drain that kills.
        self.choose(app, "Lower yourself through the breach and let go")
        self.choose(app, "Take the steps down toward the running water")
        self.choose(app, "Pull up the grating and dive for the gold beneath the drain")
        restart = self.choice(app, "Restart Chapter")
        app.wait_for(lambda: "YOU HAVE DIED. Your health has dropped to 0." in self.description(app),
                     describe="the death notice, without its marks")
        self.assertNotIn("**", self.description(app))
        cards = [node for node in app.find_all("push button")]
        self.assertEqual([node.name for node in cards], ["Restart Chapter"])

        app.press(restart)
        self.choice(app, "Take the slick stair down toward the vault")
        app.wait_for_node("heading", "EBB STAIR")
        app.wait_gone("push button", "Restart Chapter")

    def test_keys_press_available_cards_and_a_missing_picture_shows_the_offline_panel(self):
        app = self.launch("old_mill", "Wren")
        app.wait_for_node("heading", "OLD MILL")
        app.wait_for_node("label", "OLD MILL GATE")
        app.wait_for_node("label", "SCENE VISUAL OFFLINE")
        guide = self.choice(app, "Follow the guide")
        self.assertEqual(guide.description,
                         "Requires: Met Guide \u2022 Prerequisite already resolved")

        app.click(app.find("heading", "OLD MILL"))  # the window takes the keyboard
        app.key("5")  # a locked card: nothing happens
        app.key("1")  # "Walk to the mill race"
        app.wait_for_node("push button", "Back to the yard")
        app.wait_for_node("heading", "LOCATION")
        app.wait_for_node("label", "MAP ROOM.PNG")
        app.wait_for(lambda: "The race runs dark and fast." in self.description(app),
                     describe="the mill race's text")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    HARNESS = os.path.abspath(sys.argv.pop(1))
    TEST_DATA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
