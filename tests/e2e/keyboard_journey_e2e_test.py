#!/usr/bin/python3
"""The whole journey in the real window by keyboard alone, watched through the
accessibility bus under Xvfb: nothing is pressed through a screen reader's
action and nothing is clicked. From an empty documents folder: the library,
the roster, the character sheet, "Embark", turns made with the number keys and
with Tab and Return (a dice check among them), the Map, Story and Character
sheets opened and closed, back to the library, a campaign installed from the
store, and its uninstall dialog opened and cancelled. At every step the test
checks where the keyboard focus is; on the library, the story and the progress
sheet it checks that the texts a sighted player reads there are readable by a
screen reader too.

Usage: keyboard_journey_e2e_test.py PATH/TO/tavrune PATH/TO/tavrune-cli CONTENT_DIR [unittest arguments]
"""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase, CampaignServer  # noqa: E402

TAVRUNE = None
CLI = None
CONTENT = None
VAULT = "The Sunken Vault"
HERO = "Tamsin Harrow"
WAGER = "The Lamplighter's Wager"
STARTUP_TIMEOUT = 30


class KeyboardJourneyTest(SessionTestCase):
    @staticmethod
    def describe(node):
        return f'{node.getRoleName()} "{node.name}"' if node is not None else "nothing"

    def move_focus_to(self, app, role, name, key="Tab", description=None, limit=40):
        """Presses key (Tab or shift+Tab) until the control with that role and
        name (and description) has the focus; returns it."""
        for _ in range(limit):
            node = app.focused()
            if node is not None and node.getRoleName() == role and node.name == name \
                    and (description is None or node.description == description):
                return node
            app.key(key)
            # The key has landed once the focus is on something else.
            app.wait_for(lambda: app.focused() is None or app.focused() != node,
                         describe=f"the focus to leave {self.describe(node)}")
        self.fail(f'{key} never reached {role} "{name}"; the focus is on {self.describe(app.focused())}')

    def assert_readable(self, app, texts, within=None):
        """Each of texts is the whole name of a showing label or static text
        (below within): what a screen reader reads of what is on screen."""
        readable = app.texts(within=within)
        self.assertEqual([text for text in texts if text not in readable], [],
                         f"not readable; the readable texts are {readable}")

    @staticmethod
    def choice_cards(app):
        """The names of the node's choice cards, in order."""
        header = app.find("label", "AVAILABLE ACTIONS")
        column = header.parent
        siblings = [column.getChildAtIndex(i) for i in range(column.childCount)]
        at = next(i for i, node in enumerate(siblings) if node == header)
        cards = []
        for node in siblings[at + 1:]:
            if node.getRoleName() != "push button":
                break
            cards.append(node.name)
        return cards

    def press_number_of(self, app, text):
        """Presses the number key of the choice card with that text."""
        cards = app.wait_for(lambda: text in self.choice_cards(app) and self.choice_cards(app),
                             describe=f'the choice "{text}"')
        app.key(str(cards.index(text) + 1))

    @staticmethod
    def saved_node(documents):
        path = os.path.join(documents, "Tavrune", "characters", "tamsin_harrow.json")
        try:
            with open(path, encoding="utf-8") as file:
                progress = json.load(file)["campaign_progress"]["sunken_vault"]
        except (OSError, ValueError, KeyError):
            return None
        return progress.get("current_node_id") or progress.get("currentNodeId")

    def open_and_close_sheet(self, app, control, sheet, readable=()):
        """From the story's heading: Shift+Tab back to the top bar's control,
        Return opens its sheet (where the readable texts must be readable),
        Escape closes it and the focus comes back."""
        self.move_focus_to(app, "push button", control, key="shift+Tab")
        app.key("Return")
        dialog = app.wait_for_node("dialog", sheet)
        app.wait_for(lambda: app.focused() is not None and app.find_all(
            app.focused().getRoleName(), app.focused().name, within=dialog),
            describe=f"the focus inside the {sheet} sheet")
        self.assert_readable(app, readable, within=dialog)
        app.key("Escape")
        app.wait_gone("dialog", sheet)
        app.wait_for_focus("push button", control)

    def test_the_whole_game_by_keyboard(self):
        server = CampaignServer(CLI, os.path.join(CONTENT, "server"))
        self.addCleanup(server.stop)
        with tempfile.TemporaryDirectory() as documents:
            app = self.start(TAVRUNE, documents, extra_env={"TAVRUNE_CAMPAIGN_SERVER": server.url})

            # The library's first card has the focus; Return opens the roster,
            # whose first card has it; Return opens that hero's sheet with the
            # focus on "Embark"; Return starts the game on the node's heading.
            app.wait_for_focus("push button", VAULT, timeout=STARTUP_TIMEOUT)
            self.assert_readable(app, [VAULT, "by Odile Marrack", "3 of 3 Chapters"])
            app.key("Return")
            app.wait_for_focus("push button", HERO)
            app.key("Return")
            app.wait_for_node("dialog", HERO)
            app.wait_for_focus("push button", "Embark")
            app.key("Return")
            app.wait_for_focus("heading", "EBB STAIR")
            app.wait_gone("dialog", HERO)
            self.assert_readable(app, ["SCORE 0", "MOVES 0", "AVAILABLE ACTIONS",
                                       "Take the slick stair down toward the vault"])
            start = app.wait_for(lambda: self.saved_node(documents), describe="the start saved")

            # A turn with a number key while a top-bar control has the focus:
            # the turn is made, the focus moves to the new node's heading, and
            # Return then presses nothing (it used to leave for the library).
            self.move_focus_to(app, "push button", "Campaign Library", key="shift+Tab")
            self.press_number_of(app, "Take the slick stair down toward the vault")
            app.wait_for(lambda: self.saved_node(documents) != start, describe="the first turn saved")
            node = self.saved_node(documents)
            heading = app.wait_for(lambda: app.focused() if app.focused() is not None
                                   and app.focused().getRoleName() == "heading" else None,
                                   describe="the focus on the new node's heading")
            app.key("Return")
            self.assertEqual(self.saved_node(documents), node)
            self.assertIsNone(app.find("push button", VAULT), "still in the game")
            self.assertEqual(self.describe(app.focused()), self.describe(heading))

            # A turn with Tab and Return, then a dice check with its number key;
            # the dialog's "Continue Story" has the focus, Return closes it.
            self.move_focus_to(app, "push button", "Follow the fallen colonnade along the wall")
            app.key("Return")
            app.wait_for_focus("heading", "FALLEN COLONNADE")
            self.press_number_of(app, "Leap from column to fallen column")
            app.wait_for_node("dialog", "Skill check")
            app.wait_for_focus("push button", "Continue Story")
            verdicts = [text for text in app.texts() if "(Target >= 12)" in text]
            self.assertEqual(len(verdicts), 1, app.texts())
            app.key("Return")
            app.wait_gone("dialog", "Skill check")
            app.wait_for(lambda: self.saved_node(documents) != "colonnade_rubble",
                         describe="the turn after the check saved")
            app.wait_for(lambda: app.focused() is not None and app.focused().getRoleName() == "heading",
                         describe="the focus back on the heading")

            # The three sheets beside the story, each opened from its control
            # and closed with Escape.
            self.open_and_close_sheet(app, "Map", "Location Map")
            # The progress sheet's milestone cards: title, text and badge.
            self.open_and_close_sheet(app, "Story", "Campaign Progress", readable=[
                "CAMPAIGN PROGRESS", "Through the Breach",
                "Find a way into the vault past the warded doors.", "Required (+50 pts)"])
            self.open_and_close_sheet(app, "Character", "Character Sheet")

            # Back to the library: the campaign's card has the focus.
            self.move_focus_to(app, "push button", "Campaign Library", key="shift+Tab")
            app.key("Return")
            app.wait_for_focus("push button", VAULT)

            # A campaign from the store: Tab to its Install button, Return;
            # the store closes and gives the focus back to its control.
            self.move_focus_to(app, "push button", "Campaign Store", key="shift+Tab")
            app.key("Return")
            app.wait_for_node("dialog", "Campaign store")
            self.move_focus_to(app, "push button", "Install", description=WAGER)
            app.key("Return")
            app.wait_gone("dialog", "Campaign store", timeout=20)
            app.wait_for_focus("push button", "Campaign Store")

            # Its Uninstall badge, the dialog with the focus on Cancel, and
            # Return: nothing is uninstalled and the badge has the focus again.
            self.move_focus_to(app, "push button", "Uninstall", description=WAGER)
            app.key("Return")
            app.wait_for_node("dialog", "Uninstall Campaign")
            app.wait_for_focus("push button", "Cancel")
            app.key("Return")
            app.wait_gone("dialog", "Uninstall Campaign")
            app.wait_for_focus("push button", "Uninstall")
            self.assertTrue(os.path.isfile(os.path.join(
                documents, "Tavrune", "campaigns", "lamplighters_wager", "campaign.json")))
            app.wait_for_node("push button", WAGER)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    CLI = os.path.abspath(sys.argv.pop(1))
    CONTENT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
