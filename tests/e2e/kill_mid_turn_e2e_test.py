#!/usr/bin/python3
"""SIGKILL the real window at random moments while it plays, then check what
it left on disk and that the next start resumes.

The game is The Ring Road (kill_mid_turn/ring_road), whose every node has one
choice, "Walk on", so each turn has exactly one outcome: the state after a
turn is what the terminal player makes of the same saved game with the same
choice. Each round starts the window on the saved game (it must resume: the
choice is on screen), presses "Walk on" and kills the window 0-60 ms later;
one round in five kills it instead at a random moment of its start-up. After
every kill the character file and the last-session file must parse, the
session must still name the hero and the campaign, and the character's
progress must equal the state before the turn or the state after it (the
moment of the save apart).

Usage: kill_mid_turn_e2e_test.py PATH/TO/tavrune PATH/TO/tavrune-cli
Rounds: TAVRUNE_WINDOW_KILLS (default 50); TAVRUNE_KILL_SEED picks the moments.
"""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase  # noqa: E402

TAVRUNE = None
CLI = None
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kill_mid_turn", "ring_road")
HERO = "Tamsin Harrow"
CAMPAIGN = "ring_road"
CHOICE = "Walk on"


def without_moments(value):
    """The value with every "last_played" and "completed_at" removed."""
    if isinstance(value, dict):
        return {key: without_moments(item) for key, item in value.items()
                if key not in ("last_played", "completed_at")}
    if isinstance(value, list):
        return [without_moments(item) for item in value]
    return value


def saved_game(documents):
    """The character document and the last-session document; each must parse."""
    with open(os.path.join(documents, "Tavrune", "characters", "tamsin_harrow.json"),
              encoding="utf-8") as file:
        character = json.load(file)
    with open(os.path.join(documents, "last_session.json"), encoding="utf-8") as file:
        session = json.load(file)
    return character, session


def cli(documents, *args):
    subprocess.run([CLI, "--documents", documents, *args], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class KillMidTurnTest(SessionTestCase):
    def after_the_turn(self, documents):
        """The character after one more "Walk on", made by the terminal player
        on a copy of the saved game."""
        with tempfile.TemporaryDirectory() as copy:
            shutil.copytree(documents, copy, dirs_exist_ok=True)
            cli(copy, "resume", "--choose", "walk")
            # Picture paths name the documents folder: the copy's stands for the original.
            text = json.dumps(saved_game(copy)[0]).replace(copy, documents)
            return json.loads(text)

    def test_kills_leave_a_whole_state_and_the_game_resumes(self):
        rounds = int(os.environ.get("TAVRUNE_WINDOW_KILLS", "50"))
        seed = int(os.environ.get("TAVRUNE_KILL_SEED", str(int(time.time()))))
        moments = random.Random(seed)
        print(f"{rounds} kills, seed {seed}", file=sys.stderr)
        outcomes = {"before": 0, "after": 0}
        with tempfile.TemporaryDirectory() as documents:
            shutil.copytree(FIXTURE, os.path.join(documents, "Tavrune", "campaigns", CAMPAIGN))
            cli(documents, "play", "--campaign", CAMPAIGN, "--character", HERO)

            for number in range(1, rounds + 1):
                before, session = saved_game(documents)
                after = self.after_the_turn(documents)
                app = self.session.launch(TAVRUNE, documents)
                if moments.random() < 0.2:
                    time.sleep(moments.uniform(0.0, 2.0))
                    pressed = False
                else:
                    # The saved game resumes: its one choice is on screen.
                    app.press(app.wait_for_node("push button", CHOICE, timeout=30))
                    time.sleep(moments.uniform(0.0, 0.06))
                    pressed = True
                app.process.kill()
                app.process.wait()

                where = f"kill {number} (seed {seed}, {'after the press' if pressed else 'at start-up'})"
                try:
                    character, left_session = saved_game(documents)
                except (OSError, ValueError) as error:
                    self.fail(f"{where}: a saved file does not parse: {error}")
                self.assertEqual(left_session, session, where)
                if without_moments(character) == without_moments(before):
                    outcomes["before"] += 1
                elif pressed and without_moments(character) == without_moments(after):
                    outcomes["after"] += 1
                else:
                    self.fail(f"{where}: the character is neither the state before the turn "
                              f"nor the state after it:\n{json.dumps(character)}\n"
                              f"before: {json.dumps(before)}\nafter: {json.dumps(after)}")

            # The last kill too left a game that resumes.
            app = self.session.launch(TAVRUNE, documents)
            app.wait_for_node("push button", CHOICE, timeout=30)
            app.quit()
        print(f"kills that left the state before the turn: {outcomes['before']}, "
              f"after it: {outcomes['after']}", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
