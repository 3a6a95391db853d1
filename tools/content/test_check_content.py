#!/usr/bin/env python3
"""Tests for check_content.py: the shipped content passes, and each kind of fault is caught.

    python3 tools/content/test_check_content.py
"""

from __future__ import annotations

import copy
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_content as cc  # noqa: E402

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
JPEG = b"\xff\xd8\xff\xe0" + b"\x00" * 60


def node(node_id, room, choices, **extra):
    value = {"id": node_id, "text": f"The {room}.", "assets": {"location": room, "illustration": "room.jpg"},
             "choices": choices}
    value.update(extra)
    return value


def go(choice_id, target, **extra):
    value = {"id": choice_id, "text": choice_id.replace("_", " "), "target_node": target}
    value.update(extra)
    return value


def fixture():
    """A two-chapter campaign that passes every check."""
    manifest = {
        "id": "fixture", "title": "Fixture", "author": "Tests", "version": "20260101.1000",
        "starting_wealth": 5, "starting_inventory": [{"id": "lamp", "qty": 1}],
        "chapters": [{"id": "chapter_01", "number": 1, "title": "One", "path": "chapter_01"},
                     {"id": "chapter_02", "number": 2, "title": "Two", "path": "chapter_02"}],
        "items": {
            "lamp": {"name": "Lamp", "category": "Gear", "weight": 1.0, "value": 1, "description": "", "asset": "item_lamp.jpg"},
            "key": {"name": "Key", "category": "Quest", "weight": 0.1, "value": 2, "description": "", "asset": "item_key.jpg"},
        },
    }
    one = {
        "chapter_title": "One", "starting_node": "gate",
        "nodes": {
            "gate": node("gate", "Gate", [
                go("take_key", "hall", actions=[{"type": "ADD_INVENTORY", "key": "key", "value": 1}]),
                go("walk", "hall"),
                {"id": "climb", "text": "climb", "type": "roll",
                 "roll_details": {"attribute": "dexterity", "skill": "athletics", "dc": 12,
                                  "success_node": "hall", "failure_node": "gate",
                                  "failure_actions": [{"type": "DEAL_DAMAGE", "formula": "1d4"}]}},
            ]),
            "hall": node("hall", "Hall", [
                go("open", "door", conditions=["inventory.items.includes('key') && !flags.opened"],
                   actions=[{"type": "SET_FLAG", "key": "opened", "value": True}]),
                go("back", "gate"),
            ]),
            "door": node("door", "Door", [{"id": "onward", "text": "onward", "type": "next_chapter"}]),
        },
        "milestones": {"opened": {"title": "Opened", "is_required": True}},
    }
    two = {
        "chapter_title": "Two", "starting_node": "cellar",
        "nodes": {
            "cellar": node("cellar", "Cellar", [
                go("escape", "outside", conditions=["inventory.items.includes('lamp')"],
                   actions=[{"type": "SET_FLAG", "key": "escaped_vault", "value": True}]),
            ]),
            "outside": node("outside", "Outside", []),
        },
        "milestones": {"escaped_vault": {"title": "Out", "is_required": True}},
    }
    hero = {"name": "Ada Vell", "class": "Tester", "level": 1, "health": {"current": 10, "max": 10},
            "attributes": {"dexterity": 12}, "skills": {"athletics": 1}, "portrait_asset": "ada_vell.jpg"}
    return {"manifest": manifest, "one": one, "two": two, "hero": hero}


def write_tree(root, data, routes=None):
    campaign = os.path.join(root, "assets", "campaigns", "fixture")
    for folder in ("chapter_01", "chapter_02"):
        os.makedirs(os.path.join(campaign, folder), exist_ok=True)
        for picture in ("cover.jpg", "room.jpg"):
            with open(os.path.join(campaign, folder, picture), "wb") as handle:
                handle.write(JPEG)
    characters = os.path.join(root, "assets", "characters")
    os.makedirs(characters, exist_ok=True)
    for picture in (os.path.join(campaign, "cover.jpg"), os.path.join(campaign, "item_lamp.jpg"),
                    os.path.join(campaign, "item_key.jpg"), os.path.join(characters, "character.jpg"),
                    os.path.join(characters, "ada_vell.jpg")):
        with open(picture, "wb") as handle:
            handle.write(JPEG)

    def dump(path, value):
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(value if isinstance(value, str) else json.dumps(value))

    dump(os.path.join(root, "assets", "registry.json"), {"installed_campaign_paths": ["assets/campaigns/fixture"]})
    dump(os.path.join(campaign, "campaign.json"), data["manifest"])
    dump(os.path.join(campaign, "chapter_01", "story.json"), data["one"])
    dump(os.path.join(campaign, "chapter_02", "story.json"), data["two"])
    dump(os.path.join(characters, data.get("hero_file", "ada_vell.json")), data["hero"])
    if routes is not None:
        dump(os.path.join(root, "routes.md"), routes)


def run(data, routes=None):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, data, routes)
        report, _ = cc.check_all(root, os.path.join(root, "routes.md") if routes is not None else None)
        return report.errors


class ShippedContent(unittest.TestCase):
    def test_shipped_content_and_routes_pass(self):
        routes = os.path.join(REPO, "content", "PLAYTHROUGH.md")
        report, campaigns = cc.check_all(REPO, routes)
        self.assertEqual(report.errors, [])
        self.assertIn("sunken_vault", [c.manifest.get("id") for c in campaigns])


class Faults(unittest.TestCase):
    def test_fixture_is_clean(self):
        self.assertEqual(run(fixture()), [])

    def test_each_fault_is_reported(self):
        def mutate(path, value):
            def apply(data):
                target = data
                for key in path[:-1]:
                    target = target[key]
                target[path[-1]] = value
            return apply

        one_nodes = ("one", "nodes")
        cases = [
            ("missing target", mutate(one_nodes + ("hall", "choices", 1, "target_node"), "nowhere"),
             'target_node "nowhere" does not exist'),
            ("unreachable node", mutate(one_nodes + ("attic",), node("attic", "Attic", [go("down", "hall")])),
             'node "attic" cannot be reached'),
            ("misspelt condition", mutate(one_nodes + ("hall", "choices", 0, "conditions"), ["flag.opened"]),
             "not a recognised form"),
            ("double quotes", mutate(one_nodes + ("hall", "choices", 0, "conditions"), ['inventory.items.includes("key")']),
             "names no item in single quotes"),
            ("unknown item in condition", mutate(one_nodes + ("hall", "choices", 0, "conditions"),
                                                 ["inventory.items.includes('crowbar')"]), 'item "crowbar" is not in the item catalogue'),
            ("unknown item added", mutate(one_nodes + ("gate", "choices", 0, "actions", 0, "key"), "crowbar"),
             'item "crowbar" is not in the item catalogue'),
            ("flag tested but never set", mutate(one_nodes + ("hall", "choices", 1, "conditions"), ["flags.dreamt"]),
             'flag "dreamt" is never set'),
            ("milestone never reached", mutate(("one", "milestones", "hidden"), {"title": "Hidden"}),
             'milestone "hidden" can never be accomplished'),
            ("flag without milestone", mutate(("one", "milestones"), {}), 'flag "opened" is set here but is no milestone'),
            ("duplicate choice id", mutate(one_nodes + ("hall", "choices", 1, "id"), "open"), "the id is used twice"),
            ("advance in last chapter", mutate(("two", "nodes", "outside", "choices"),
                                               [{"id": "more", "text": "more", "type": "next_chapter"}]),
             "next_chapter in the last chapter"),
            ("no way to finish", mutate(("two", "nodes", "cellar", "choices", 0, "actions"), []),
             "the chapter has no a way to finish"),
            ("not finishable from a restart", mutate(("two", "nodes", "cellar", "choices", 0, "conditions"),
                                                     ["inventory.items.includes('key')"]),
             "cannot be finished from a restart"),
            ("missing picture", mutate(one_nodes + ("door", "assets", "illustration"), "nothing_here.jpg"),
             "does not exist"),
            ("bad attribute", mutate(one_nodes + ("gate", "choices", 2, "roll_details", "attribute"), "dexterty"),
             "is not an attribute"),
            ("real difficulty", mutate(one_nodes + ("gate", "choices", 2, "roll_details", "dc"), 12.5),
             '"dc" must be a whole number'),
            ("bad damage formula", mutate(one_nodes + ("gate", "choices", 2, "roll_details", "failure_actions", 0, "formula"),
                                          "2d6+1d4"), "does not read as a number or dice formula"),
            ("flag value as text", mutate(one_nodes + ("hall", "choices", 0, "actions", 0, "value"), "yes"),
             "needs a boolean value"),
            ("stuck node", mutate(one_nodes + ("hall", "choices"), []), 'node "hall": has no choices'),
            ("stock hero misnamed", mutate(("hero_file",), "ada.json"), 'should be "ada_vell.json"'),
            ("level as real", mutate(("hero", "level"), 2.0), '"level" must be a whole number'),
            ("version format", mutate(("manifest", "version"), "2026-01-01"), "is not of the form"),
            ("starting item unknown", mutate(("manifest", "starting_inventory"), [{"id": "torch", "qty": 1}]),
             'starting item "torch" is not in the item catalogue'),
        ]
        for name, apply, expected in cases:
            with self.subTest(name):
                data = copy.deepcopy(fixture())
                apply(data)
                errors = run(data)
                self.assertTrue(any(expected in e for e in errors), f"{name}: {expected!r} not in {errors}")

    def test_duplicate_json_key_is_malformed(self):
        data = fixture()
        text = json.dumps(data["one"])
        data["one"] = text.replace('"chapter_title": "One"', '"chapter_title": "One", "chapter_title": "Uno"')
        self.assertTrue(any("duplicate key" in e for e in run(data)))

    def test_picture_that_is_not_a_jpeg(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, fixture())
            with open(os.path.join(root, "assets", "campaigns", "fixture", "item_key.jpg"), "wb") as handle:
                handle.write(b"GIF89a")
            report, _ = cc.check_all(root)
            self.assertTrue(any("is not a JPEG or PNG" in e for e in report.errors), report.errors)


class Routes(unittest.TestCase):
    def route(self, choices_one, choices_two=None, expect="completed"):
        lines = ["```route", "name: r", "campaign: fixture", "character: Ada Vell", f"chapter_01: {choices_one}"]
        if choices_two is not None:
            lines.append(f"chapter_02: {choices_two}")
        lines += [f"expect: {expect}", "```", ""]
        return "\n".join(lines)

    def test_routes(self):
        cases = [
            ("whole campaign", self.route("take_key open onward", "escape"), None),
            ("next chapter only", self.route("take_key open onward", expect="next_chapter"), None),
            ("locked choice", self.route("walk open onward", "escape"), "the choice is locked"),
            ("dice cannot be scripted", self.route("climb"), "a dice check cannot be scripted"),
            ("wrong ending", self.route("take_key open onward", "escape", expect="death"), "expected death, got completed"),
            ("chapter left early", self.route("take_key open", "escape"), "does not reach the next chapter"),
            ("unknown choice", self.route("take_key jump"), "no such choice here"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                errors = run(fixture(), text)
                if expected is None:
                    self.assertEqual(errors, [])
                else:
                    self.assertTrue(any(expected in e for e in errors), f"{name}: {errors}")

    def test_death_is_judged_with_the_least_damage(self):
        data = fixture()
        data["two"]["nodes"]["cellar"]["choices"].append(
            go("jump", "outside", actions=[{"type": "DEAL_DAMAGE", "formula": "1d20+8"}]))
        # 1d20+8 can do 9 - 10 // 5 = 7 damage to a hero with 10 health: not a sure death
        errors = run(data, self.route("take_key open onward", "jump", expect="death"))
        self.assertTrue(any("expected death" in e for e in errors), errors)
        data["two"]["nodes"]["cellar"]["choices"][-1]["actions"][0]["formula"] = "1d20+12"
        self.assertEqual(run(data, self.route("take_key open onward", "jump", expect="death")), [])


class Rules(unittest.TestCase):
    def test_conditions(self):
        flags = {"a": True, "b": False}
        cases = [
            ("flags.a && !flags.b", set(), True),
            ("!flags.a || flags.b", set(), False),
            ("flags.b || flags.a && flags.b", set(), False),
            ("!flags.absent", set(), True),
            ("inventory.items.includes('lamp')", {"lamp"}, True),
            ("!inventory.items.includes('lamp')", {"lamp"}, False),
            ('inventory.items.includes("lamp")', set(), True),
            ("Flags.a", set(), True),
            ("", set(), True),
        ]
        for text, items, expected in cases:
            with self.subTest(text):
                self.assertEqual(cc.evaluate(text, flags, items), expected)

    def test_scene_references(self):
        base = os.path.join("R", "camp")
        cases = [
            ("hall.jpg", os.path.join(base, "chapter_01", "hall.jpg")),
            ("chapter_01/hall.jpg", os.path.join(base, "chapter_01", "hall.jpg")),
            ("/hall.jpg", os.path.join(base, "chapter_01", "hall.jpg")),
            ("item_key.jpg", os.path.join(base, "item_key.jpg")),
            ("character.jpg", os.path.join(base, "character.jpg")),
            ("default_scene.jpg", os.path.join(base, "default_scene.jpg")),
            ("assets/x/y.jpg", os.path.join("R", "assets/x/y.jpg")),
        ]
        for reference, expected in cases:
            with self.subTest(reference):
                self.assertEqual(cc.resolve_scene_ref(base, "/chapter_01/", "R", reference), expected)

    def test_formula_ranges(self):
        cases = [("1d6+1", (2, 7)), ("d8", (1, 8)), ("2 d 6 + 3", (5, 15)), ("3d4-2", (1, 10)), ("12", (12, 12)),
                 ("0d6+2", (2, 2)), ("2d6+1d4", None), ("d0", None), ("abc", None)]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(cc.formula_range(text), expected)


if __name__ == "__main__":
    unittest.main(verbosity=1)
