#!/usr/bin/python3
"""The Sunken Vault played to an ending in the real window under Xvfb, driven
through the accessibility bus: from the library with Tamsin Harrow, the route
"escape, leaving the Heart" of content/PLAYTHROUGH.md, choice by choice, with
a break in chapter two (back to the library, quit, start again, resume on the
same node), to the ending; then back to the library, quit and start again.

The route is read from PLAYTHROUGH.md by choice id and each id is turned into
the text on screen through the chapter stories of the shipped campaign, so the
test stays in step with both.

Set TAVRUNE_SHOTS to a folder to keep screenshots of the main moments.

Usage: sunken_vault_e2e_test.py PATH/TO/tavrune SOURCE_DIR [unittest arguments]
"""

import json
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase  # noqa: E402

TAVRUNE = None
SOURCE = None
VAULT = "The Sunken Vault"
HERO = "Tamsin Harrow"
ROUTE = "escape, leaving the Heart"
# The route breaks off after this many choices of chapter two to leave,
# quit and come back.
BREAK_AFTER = 5
# How long a start (and the resume of the game after it) may take.
STARTUP_TIMEOUT = 30


def read_route(playthrough, name):
    """The chapters of the named route block: [(chapter key, [choice ids])]."""
    with open(playthrough, encoding="utf-8") as file:
        lines = file.read().splitlines()
    block, route = None, None
    for line in lines:
        if line == "```route":
            block = {"chapters": []}
        elif block is not None and line == "```":
            if block.get("name") == name:
                route = block
            block = None
        elif block is not None and ":" in line:
            key, value = (part.strip() for part in line.split(":", 1))
            if key.startswith("chapter_"):
                block["chapters"].append((key, value.split()))
            else:
                block[key] = value
    if route is None:
        raise AssertionError(f'no route "{name}" in {playthrough}')
    return route


class Step:
    """One choice of the route: where it is pressed and where it leads."""

    def __init__(self, chapter, node, texts, index, choice_id, next_chapter, next_node):
        self.chapter = chapter
        self.node = node
        self.texts = texts        # every choice text of the node, in order
        self.index = index        # the pressed choice among them
        self.choice_id = choice_id
        self.next_chapter = next_chapter
        self.next_node = next_node

    def __repr__(self):
        return f"{self.chapter}/{self.node} --{self.choice_id}--> {self.next_chapter}/{self.next_node}"


def plan(campaign_folder, route):
    """Walks the route through the chapter stories: the steps, and the chapter,
    node and story of the node it ends on."""
    with open(os.path.join(campaign_folder, "campaign.json"), encoding="utf-8") as file:
        chapters = json.load(file)["chapters"]
    paths = [chapter["path"] for chapter in chapters]

    def story(path):
        with open(os.path.join(campaign_folder, path, "story.json"), encoding="utf-8") as file:
            return json.load(file)

    steps = []
    chapter = paths[0]
    current = story(chapter)
    node = current["starting_node"]
    for key, ids in route["chapters"]:
        if key != chapter:
            raise AssertionError(f"the route plays {key} while the story is in {chapter}")
        for choice_id in ids:
            choices = current["nodes"][node]["choices"]
            matches = [i for i, choice in enumerate(choices) if choice["id"] == choice_id]
            if len(matches) != 1:
                raise AssertionError(f"no single choice {choice_id} at {chapter}/{node}")
            choice = choices[matches[0]]
            kind = choice.get("type", "")
            if kind == "next_chapter":
                next_chapter = paths[paths.index(chapter) + 1]
                following = story(next_chapter)
                next_node = following["starting_node"]
            elif kind in ("", "normal"):
                next_chapter, following, next_node = chapter, current, choice["target_node"]
            else:
                raise AssertionError(f"{choice_id} at {chapter}/{node} is a {kind} choice")
            steps.append(Step(chapter, node, [c["text"] for c in choices], matches[0],
                              choice_id, next_chapter, next_node))
            chapter, current, node = next_chapter, following, next_node
    return steps, chapter, node, current


class SunkenVaultTest(SessionTestCase):
    def setUp(self):
        self.shots = os.environ.get("TAVRUNE_SHOTS")
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)

    def shot(self, app, name):
        if self.shots:
            # A move cross-fades the node's text for 400 ms, which the
            # accessible tree does not show: let it finish before the picture.
            time.sleep(0.5)
            app.screenshot(os.path.join(self.shots, name + ".png"))

    def launch(self, documents):
        """Starts the program and waits for it on the accessibility bus; a
        start on a machine busy with builds can take well over the usual
        second."""
        app = self.start(TAVRUNE, documents)
        app.root(timeout=STARTUP_TIMEOUT)
        return app

    # --- what the character file says

    @staticmethod
    def hero(documents):
        path = os.path.join(documents, "Tavrune", "characters", "tamsin_harrow.json")
        with open(path, encoding="utf-8") as file:
            return json.load(file)

    def progress(self, documents):
        return self.hero(documents)["campaign_progress"]["sunken_vault"]

    def saved_place(self, documents):
        try:
            progress = self.progress(documents)
        except (OSError, ValueError, KeyError):
            return None  # not written yet, or being replaced
        return progress["current_chapter"], progress["current_node_id"]

    # --- what the window shows

    @staticmethod
    def story_screen(app):
        """What the story screen shows: (the names of the showing labels and
        the location's heading before the "AVAILABLE ACTIONS" header, the
        choice cards after it). A card scrolled out of sight is still a card
        of the node."""
        header = app.find("label", "AVAILABLE ACTIONS")
        if header is None:
            return None, None
        column = header.parent
        siblings = [column.getChildAtIndex(i) for i in range(column.childCount)]
        at = next(i for i, node in enumerate(siblings) if node == header)
        labels = [node.name for node in siblings[:at]
                  if (node.getRoleName() == "label"
                      or (node.getRoleName() == "heading" and node.name != VAULT))
                  and node.name and app.showing(node)]
        cards = []
        for node in siblings[at + 1:]:
            if node.getRoleName() != "push button":
                break
            cards.append(node)
        return labels, cards

    def wait_for_cards(self, app, texts, describe):
        """Waits until the cards show exactly these texts, in order; returns them."""
        def shown():
            cards = self.story_screen(app)[1]
            return cards if cards is not None and [card.name for card in cards] == texts else None
        return app.wait_for(shown, describe=describe)

    def play(self, app, documents, steps):
        for step in steps:
            cards = self.wait_for_cards(app, step.texts, f"the choices of {step.node}")
            self.assertEqual(self.saved_place(documents), (step.chapter, step.node))
            app.press(cards[step.index])
            app.wait_for(lambda: self.saved_place(documents) == (step.next_chapter, step.next_node),
                         describe=f"the move {step}")

    def leave_and_quit(self, app, documents, control="Campaign Library"):
        """Back to the library with the control (by default the top bar's
        "Campaign Library"), then quit; returns the place saved in the
        character file."""
        place = self.saved_place(documents)
        app.press(app.wait_for_node("push button", control))
        app.wait_for_node("push button", VAULT)
        app.wait_gone("push button", "Map")
        self.assertEqual(self.saved_place(documents), place)
        app.quit()
        return place

    def test_play_to_an_ending_leave_and_come_back(self):
        vault = os.path.join(SOURCE, "assets", "campaigns", "sunken_vault")
        route = read_route(os.path.join(SOURCE, "content", "PLAYTHROUGH.md"), ROUTE)
        self.assertEqual(route["character"], HERO)
        self.assertEqual(route["expect"], "completed")
        steps, last_chapter, last_node, last_story = plan(vault, route)
        chapter_two = next(i for i, step in enumerate(steps) if step.chapter != steps[0].chapter)
        pause = chapter_two + BREAK_AFTER
        self.assertLess(pause, len(steps))

        with tempfile.TemporaryDirectory() as documents:
            app = self.launch(documents)
            # First start on an empty documents folder: the library; then the
            # roster (no character chosen yet), the hero's sheet and "Embark".
            app.press(app.wait_for_node("push button", VAULT, timeout=STARTUP_TIMEOUT))
            app.press(app.wait_for_node("push button", HERO))
            app.press(app.wait_for_node("push button", "Embark"))
            app.wait_for_node("push button", "Map")

            self.play(app, documents, steps[:pause])
            # Midway through chapter two: what the player sees, then leave.
            self.wait_for_cards(app, steps[pause].texts, f"the choices of {steps[pause].node}")
            labels_before = self.story_screen(app)[0]
            self.shot(app, "chapter_two_before_leaving")
            place = self.leave_and_quit(app, documents)
            self.assertEqual(place, (steps[pause].chapter, steps[pause].node))

            # Start again: the game resumes on the same node, with the same
            # room, text, counters and choices.
            app = self.launch(documents)
            app.wait_for_node("push button", "Map", timeout=STARTUP_TIMEOUT)
            self.wait_for_cards(app, steps[pause].texts, f"the resumed {steps[pause].node}")
            self.assertEqual(self.story_screen(app)[0], labels_before)
            self.assertEqual(self.saved_place(documents), place)
            self.shot(app, "chapter_two_resumed")

            self.play(app, documents, steps[pause:])

            # The ending: its text, no choice left, and the way back.
            self.assertEqual(last_node, "flats_epilogue")
            self.assertEqual(last_story["nodes"][last_node]["choices"], [])
            epilogue_close = last_story["nodes"][last_node]["description_segments"][-1]["text"].strip()
            ending = app.wait_for(
                lambda: next((text for text in self.story_screen(app)[0] if epilogue_close in text), None),
                describe="the epilogue's text")
            self.assertIn("The harbour is dry.", ending)        # the Heart was left in place
            self.assertNotIn("moneylenders", ending)
            self.assertEqual(self.story_screen(app)[1], [])
            app.wait_for_node("label", "The story ends here.")
            self.shot(app, "ending")

            # The character file: the campaign completed, its run logged once
            # with the score and moves on screen (50 points a true flag).
            hero = self.hero(documents)
            progress = hero["campaign_progress"]["sunken_vault"]
            self.assertTrue(progress["is_completed"])
            self.assertTrue(progress["flags"]["escaped_vault"])
            runs = [log for log in hero["completion_logs"] if log["campaign_id"] == "sunken_vault"]
            self.assertEqual(len(runs), 1, runs)
            score = 50 * sum(1 for value in progress["flags"].values() if value)
            self.assertEqual((runs[0]["score"], runs[0]["moves"]), (score, progress["moves"]))
            self.assertEqual(runs[0]["final_location_name"], "Tidal Flats")
            self.assertEqual(self.story_screen(app)[0][:3],
                             [f"SCORE {score}", f"MOVES {progress['moves']}", "TIDAL FLATS"])
            self.leave_and_quit(app, documents, "Return to Campaign Library")
            self.assertEqual(self.hero(documents)["completion_logs"], hero["completion_logs"])

            # Start again: a finished campaign is not resumed at its ending;
            # the last session starts a new run from the first chapter, and the
            # finished run stays in the log.
            app = self.launch(documents)
            app.wait_for_node("push button", "Map", timeout=STARTUP_TIMEOUT)
            self.wait_for_cards(app, steps[0].texts, "the first node of a new run")
            app.wait_for_node("label", "MOVES 0")
            app.wait_for_node("label", "SCORE 0")
            self.shot(app, "after_coming_back")
            progress = self.progress(documents)
            self.assertEqual((progress["current_chapter"], progress["current_node_id"]),
                             (steps[0].chapter, steps[0].node))
            self.assertFalse(progress["is_completed"])
            self.assertEqual(self.hero(documents)["completion_logs"], hero["completion_logs"])


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
