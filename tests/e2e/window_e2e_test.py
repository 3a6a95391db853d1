#!/usr/bin/python3
"""The real window, started under Xvfb and driven through the accessibility bus.

Usage: window_e2e_test.py PATH/TO/tavrune [unittest arguments]
"""

import os
import sqlite3
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase  # noqa: E402

TAVRUNE = None
TITLE = "Tavrune: Interactive Non-Fiction"
STORE = "tavrune_boxes.sqlite3"


class WindowTest(SessionTestCase):
    def launch(self, documents):
        return self.start(TAVRUNE, documents)

    def test_starts_with_title_theme_and_the_boxes(self):
        with tempfile.TemporaryDirectory() as documents:
            app = self.launch(documents)
            frame = app.wait_for_node("frame", TITLE)
            x, y = app.center(frame)
            app.wait_for(lambda: app.pixel(x, y) == "#0b1120", describe="the dark background")

            with sqlite3.connect(os.path.join(documents, STORE)) as db:
                kinds = dict(db.execute("SELECT name, kind FROM box_kinds"))
            self.assertEqual(kinds, {"tavrune_characters": "text", "tavrune_campaigns": "text",
                                     "tavrune_assets": "untyped", "tavrune_session": "text",
                                     "tavrune_settings": "text"})
            self.assertNotIn("[Fonts]", app.log(), "every font the window needs was found")
            self.assertNotIn("[KeyValueStore]", app.log())

    def test_a_damaged_store_is_kept_and_the_window_still_starts(self):
        with tempfile.TemporaryDirectory() as documents:
            damaged = b"not a database: the user's own file\n"
            with open(os.path.join(documents, STORE), "wb") as file:
                file.write(damaged)
            app = self.launch(documents)
            app.wait_for_node("frame", TITLE)
            lines = [line for line in app.log().splitlines() if line.startswith("[KeyValueStore] ")]
            self.assertEqual(len(lines), 1, app.log())
            with open(os.path.join(documents, STORE), "rb") as file:
                self.assertEqual(file.read(), damaged)

    def test_the_text_size_is_kept_across_starts(self):
        def stored_size():
            with sqlite3.connect(os.path.join(documents, STORE)) as db:
                row = db.execute("SELECT value FROM box_tavrune_settings WHERE key = 'text_size'").fetchone()
            return row[0] if row else None

        with tempfile.TemporaryDirectory() as documents:
            app = self.launch(documents)
            app.wait_for_node("frame", TITLE)
            app.focus()
            app.key("ctrl+equal")
            app.key("ctrl+equal")
            app.wait_for(lambda: stored_size() == "125", describe="the text size stored")
            app.quit()
            # Started again, one step larger than it was left: 150 %, not 110 %.
            app = self.launch(documents)
            app.wait_for_node("frame", TITLE)
            app.focus()
            app.key("ctrl+equal")
            app.wait_for(lambda: stored_size() == "150", describe="the restored text size one step larger")
            self.assertNotIn("[ReadingSettings]", app.log())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
