#!/usr/bin/python3
"""The author's preview in the real window: `tavrune --preview DIR` on a copy of
a sample campaign, edited on disk the way an editor saves, seen through the
accessibility bus.

Usage: preview_e2e_test.py PATH/TO/tavrune PATH/TO/REPOSITORY [unittest arguments]
"""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase  # noqa: E402

TAVRUNE = None
REPOSITORY = None
CAMPAIGN = "lamplighters_wager"


def save_by_rename(path, text):
    """Writes a new file beside path and renames it over path, as editors do."""
    with open(path + ".saving", "w", encoding="utf-8") as file:
        file.write(text)
    os.replace(path + ".saving", path)


def listing(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


class PreviewTest(SessionTestCase):
    def test_an_edit_a_broken_save_and_its_fix_are_seen_without_a_restart(self):
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, CAMPAIGN)
            shutil.copytree(os.path.join(REPOSITORY, "content", "server", CAMPAIGN), folder)
            documents = os.path.join(work, "documents")
            os.makedirs(os.path.join(documents, "Tavrune", "characters"))
            with open(os.path.join(documents, "Tavrune", "characters", "mine.json"), "w") as file:
                file.write('{"name": "Mine"}')
            before = listing(documents)

            story_path = os.path.join(folder, "chapter_01", "story.json")
            with open(story_path, encoding="utf-8") as file:
                original = file.read()
            story = json.loads(original)
            start = story["nodes"][story["starting_node"]]

            app = self.start(TAVRUNE, documents, args=("--preview", folder))
            app.wait_for_node("heading", "Preview \u00b7 The Lamplighter's Wager")
            first_words = start["text"][:40]
            app.wait_for(lambda: any(first_words in text for text in app.texts()),
                         describe="the starting node's text")

            start["text"] = "The preview follows every save. " + start["text"]
            save_by_rename(story_path, json.dumps(story, indent=2))
            app.wait_for(lambda: any(t.startswith("The preview follows every save.")
                                     for t in app.texts()), timeout=10,
                         describe="the edited text")

            save_by_rename(story_path, original[: len(original) // 2])
            app.wait_for(lambda: any("[unreadable-document]" in t for t in app.texts()),
                         timeout=10, describe="the error panel")
            self.assertTrue(any(t.startswith("The preview follows every save.")
                                for t in app.texts()), "the last good story plays on")

            save_by_rename(story_path, original)
            app.wait_for(lambda: not any("[unreadable-document]" in t for t in app.texts())
                         and any(t.startswith(first_words) for t in app.texts()),
                         timeout=10, describe="the panel gone and the original text back")
            self.assertEqual(listing(documents), before, "the player's documents are untouched")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    REPOSITORY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
