#!/usr/bin/env python3
"""Checks the campaigns, stories and characters shipped in assets/ and served from content/.

Every campaign folder (a folder holding campaign.json) under assets/ and content/ is read the
way the player reads it: manifest types, chapters and their story documents, the item
catalogue, default heroes, pictures. On top of that it looks for the mistakes that the player
forgives silently but that spoil a game: a choice leading to a node that does not exist, a
condition that is misspelt and therefore always true, an item that is not in the catalogue, a
milestone whose flag is never set, a chapter that cannot be finished from a restart.

With --routes FILE it also plays the scripted routes written in FILE (fenced ```route blocks)
through a small deterministic model of the engine and reports where they go wrong.

Standard library only. Exit status 0 when nothing is wrong, 1 otherwise.
"""

from __future__ import annotations

import argparse
import json
import os
import re
import sys
from collections import deque
from dataclasses import dataclass, field

ASSET_BUDGET_BYTES = 15 * 1024 * 1024
VERSION_RE = re.compile(r"^\d{8}\.\d{4}$")
FORMULA_RE = re.compile(r"^(\d+)d(\d+)(?:([+-])(\d+))?$")
INTEGER_TEXT_RE = re.compile(r"^\s*[+-]?(?:0[xX][0-9a-fA-F]+|\d+)\s*$")
ITEM_ID_RE = re.compile(r"'([^']+)'")
ATTRIBUTE_NAMES = {"strength", "str", "dexterity", "dex", "constitution", "con",
                   "intelligence", "int", "wisdom", "wis", "charisma", "cha"}
STANDARD_SKILLS = {"sleight_of_hand", "stealth", "perception", "athletics"}
ACTION_TYPES = {"SET_FLAG", "ADD_INVENTORY", "REMOVE_INVENTORY", "ADD_WEALTH", "REMOVE_WEALTH",
                "SET_WEALTH", "SPEND_ENERGY", "RESTORE_ENERGY", "DEAL_DAMAGE", "HEAL", "LOG_EVENT"}
ACTIONS_NEEDING_KEY = {"SET_FLAG", "ADD_INVENTORY", "REMOVE_INVENTORY"}
AMOUNT_ACTIONS = {"ADD_WEALTH", "REMOVE_WEALTH", "SET_WEALTH", "SPEND_ENERGY", "RESTORE_ENERGY"}
CHOICE_TYPES = {"navigate", "roll", "restart", "next_chapter", "advance_chapter"}
ADVANCE_TYPES = {"next_chapter", "advance_chapter"}
COMPLETION_FLAGS = ("escaped_vault", "completed")
PICTURE_MAGIC = (b"\xff\xd8\xff", b"\x89PNG\r\n\x1a\n")


# --------------------------------------------------------------------------------------------
# Reporting

@dataclass
class Report:
    root: str
    errors: list = field(default_factory=list)
    warnings: list = field(default_factory=list)

    def _where(self, path):
        return os.path.relpath(path, self.root) if path else "(content)"

    def error(self, path, message):
        self.errors.append(f"{self._where(path)}: {message}")

    def warn(self, path, message):
        self.warnings.append(f"{self._where(path)}: {message}")


class DuplicateKeyError(ValueError):
    pass


def _no_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise DuplicateKeyError(f"duplicate key {key!r}")
        seen[key] = value
    return seen


def load_json(path, report):
    """Reads a JSON document; a duplicate key counts as malformed (the player keeps one silently)."""
    try:
        with open(path, encoding="utf-8") as handle:
            return json.load(handle, object_pairs_hook=_no_duplicates)
    except FileNotFoundError:
        report.error(path, "file is missing")
    except (UnicodeDecodeError, json.JSONDecodeError, DuplicateKeyError) as exc:
        report.error(path, f"not well-formed JSON: {exc}")
    return None


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def readable(identifier):
    return " ".join(piece[:1].upper() + piece[1:] for piece in identifier.split("_"))


def check_picture(path, report, source, what):
    """A referenced picture must exist and really be a JPEG or PNG."""
    if not os.path.isfile(path):
        report.error(source, f"{what} {os.path.relpath(path, report.root)} does not exist")
        return
    with open(path, "rb") as handle:
        head = handle.read(8)
    if not any(head.startswith(magic) for magic in PICTURE_MAGIC):
        report.error(source, f"{what} {os.path.relpath(path, report.root)} is not a JPEG or PNG picture")


# --------------------------------------------------------------------------------------------
# Conditions, formulas, amounts: the same grammar the engine reads

@dataclass
class Test:
    kind: str          # "flag" or "item"
    name: str
    negated: bool


def parse_condition(text):
    """Returns (tests, problem). A problem is a text the engine would silently read as true."""
    if text in ("", "always"):
        return [], None
    if "&&" in text or "||" in text:
        operator = "&&" if "&&" in text else "||"
        tests = []
        for part in text.split(operator):
            part = part.strip()
            if part == "":
                return tests, f"empty operand in {text!r}"
            sub, problem = parse_condition(part)
            if problem:
                return tests, problem
            tests.extend(sub)
        return tests, None
    if text != text.strip():
        return [], f"condition {text!r} has surrounding blanks and is read as always true"
    negated = text.startswith("!")
    rest = text[1:] if negated else text
    if rest.startswith("flags."):
        key = rest[len("flags."):]
        if not re.fullmatch(r"[A-Za-z0-9_]+", key):
            return [], f"flag key {key!r} in {text!r} is not a plain identifier"
        return [Test("flag", key, negated)], None
    if rest.startswith("inventory.items.includes("):
        match = ITEM_ID_RE.search(rest)
        if not match:
            return [], f"{text!r} names no item in single quotes and is read as always true"
        if not rest.endswith("')"):
            return [], f"{text!r} is not closed with ')"
        return [Test("item", match.group(1), negated)], None
    return [], f"condition {text!r} is not a recognised form and is read as always true"


def evaluate(text, flags, items):
    """Evaluates a condition the way the engine does (Part of the story engine's grammar)."""
    if text in ("", "always"):
        return True
    if "&&" in text:
        return all(evaluate(part.strip(), flags, items) for part in text.split("&&"))
    if "||" in text:
        return any(evaluate(part.strip(), flags, items) for part in text.split("||"))
    negated = text.startswith("!")
    rest = text[1:] if negated else text
    if rest.startswith("flags."):
        value = flags.get(rest[len("flags."):], False)
        return not value if negated else value
    if rest.startswith("inventory.items.includes("):
        match = ITEM_ID_RE.search(rest)
        if not match:
            return True
        value = match.group(1) in items
        return not value if negated else value
    return True


def formula_range(text):
    """(lowest, highest) value of a dice formula or plain number, or None when it reads as 0."""
    compact = text.replace(" ", "").lower()
    if compact.startswith("d"):
        compact = "1" + compact
    match = FORMULA_RE.match(compact)
    if match:
        count, sides = int(match.group(1)), int(match.group(2))
        if not 1 <= sides <= 2 ** 32:
            return None
        adjust = int(match.group(4) or 0) * (1 if match.group(3) in (None, "+") else -1)
        return count + adjust, count * sides + adjust
    if INTEGER_TEXT_RE.match(compact):
        number = int(compact, 0) if compact.lstrip("+-").lower().startswith("0x") else int(compact)
        return number, number
    return None


def amount_of(value):
    if is_number(value):
        return int(value)
    if isinstance(value, str) and INTEGER_TEXT_RE.match(value):
        return int(value.strip(), 0) if "x" in value.lower() else int(value.strip())
    return None


def damage_range(action):
    formula = action.get("formula")
    if isinstance(formula, str) and formula != "":
        return formula_range(formula)
    value = action.get("value")
    if is_number(value):
        return int(value), int(value)
    if isinstance(value, str):
        return formula_range(value.strip())
    return None


# --------------------------------------------------------------------------------------------
# Records

@dataclass
class Chapter:
    id: str
    number: int
    title: str
    path: str
    folder: str
    story: dict | None = None
    story_file: str = ""


@dataclass
class Campaign:
    folder: str
    manifest_file: str
    manifest: dict
    chapters: list
    items: dict
    starting_items: list
    hero: dict | None = None


def chapter_from_entry(entry):
    number = entry.get("number")
    number = int(number) if is_number(number) else 1
    raw_id = entry.get("id")
    fallback = str(raw_id) if raw_id not in (None, "") else f"chapter_{number:02d}"
    chapter_id = raw_id if raw_id is not None else fallback
    title = entry.get("title") if entry.get("title") is not None else f"Chapter {number}"
    path = entry.get("path") if entry.get("path") is not None else fallback
    return chapter_id, number, title, path


def resolve_campaign_ref(campaign_folder, root, reference):
    """Item pictures, covers and hero portraits: relative to the campaign folder."""
    if reference.startswith("assets/"):
        return os.path.join(root, reference)
    return os.path.join(campaign_folder, reference.lstrip("/"))


def resolve_scene_ref(campaign_folder, chapter_path, root, reference):
    """Node pictures, as the game state resolves them for the chapter being played."""
    if reference.startswith("assets/"):
        return os.path.join(root, reference)
    chapter = chapter_path.strip("/")
    ref = reference.lstrip("/")
    if ref.startswith(chapter + "/"):
        ref = ref[len(chapter) + 1:]
    if ref.startswith(("item_", "default_", "character.")):
        return os.path.join(campaign_folder, ref)
    return os.path.join(campaign_folder, chapter, ref)


# --------------------------------------------------------------------------------------------
# Characters

def check_character(path, data, report, portrait_base, root, known_skills):
    if not isinstance(data, dict):
        report.error(path, "a character document must be a JSON object")
        return None
    if isinstance(data.get("protagonist"), dict):
        data = data["protagonist"]
    for key in ("name", "class", "gender", "portrait_asset"):
        if key in data and data[key] is not None and not isinstance(data[key], str):
            report.error(path, f'"{key}" must be a string')
    for key in ("level", "base_armor_class"):
        if key in data and data[key] is not None and not is_int(data[key]):
            report.error(path, f'"{key}" must be a whole number')
    for meter in ("health", "energy"):
        block = data.get(meter, {})
        if not isinstance(block, dict):
            report.error(path, f'"{meter}" must be an object')
            continue
        for key in ("current", "max"):
            if key in block and not is_int(block[key]):
                report.error(path, f'"{meter}.{key}" must be a whole number')
        if is_int(block.get("current")) and is_int(block.get("max")) and block["current"] > block["max"]:
            report.error(path, f'"{meter}" current is above its maximum')
    attributes = data.get("attributes", {})
    if not isinstance(attributes, dict):
        report.error(path, '"attributes" must be an object')
    else:
        for key, value in attributes.items():
            if key not in ATTRIBUTE_NAMES or len(key) == 3:
                report.error(path, f'unknown attribute "{key}"')
            elif not is_int(value):
                report.error(path, f'attribute "{key}" must be a whole number')
    skills = data.get("skills", {})
    if not isinstance(skills, dict):
        report.error(path, '"skills" must be an object')
    else:
        for key, value in skills.items():
            if not is_int(value):
                report.error(path, f'skill "{key}" must be a whole number (others are dropped)')
            known_skills.add(key)
    if "campaign_progress" in data and not isinstance(data["campaign_progress"], dict):
        report.error(path, '"campaign_progress" must be an object')
    if "completion_logs" in data and not isinstance(data["completion_logs"], list):
        report.error(path, '"completion_logs" must be a list')
    portrait = data.get("portrait_asset") or "character.jpg"
    if isinstance(portrait, str) and not portrait.startswith(("http://", "https://")):
        target = os.path.join(root, portrait) if portrait.startswith("assets/") else os.path.join(portrait_base, portrait)
        check_picture(target, report, path, "portrait")
    return data


def file_stem(name):
    return name.lower().replace(" ", "_").replace("/", "_").replace("\\", "_")


def check_stock_characters(root, report, known_skills):
    folder = os.path.join(root, "assets", "characters")
    heroes = []
    if not os.path.isdir(folder):
        report.error(folder, "the stock character folder is missing")
        return heroes
    check_picture(os.path.join(folder, "character.jpg"), report, folder, "default portrait")
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".json"):
            continue
        path = os.path.join(folder, entry)
        data = load_json(path, report)
        if data is None:
            continue
        hero = check_character(path, data, report, folder, root, known_skills)
        if hero is None:
            continue
        name = hero.get("name", "Adventurer")
        if isinstance(name, str) and entry != file_stem(name) + ".json":
            report.error(path, f'file name should be "{file_stem(name)}.json" for the character "{name}"')
        heroes.append((path, hero))
    return heroes


# --------------------------------------------------------------------------------------------
# Campaign manifests

def check_manifest(folder, root, report, known_skills):
    path = os.path.join(folder, "campaign.json")
    manifest = load_json(path, report)
    if manifest is None:
        return None
    if not isinstance(manifest, dict):
        report.error(path, "the manifest must be a JSON object")
        return None
    for key in ("id", "title", "author", "description", "version", "overview", "cover_asset",
                "default_character", "currency_symbol"):
        if manifest.get(key) is not None and not isinstance(manifest[key], str):
            report.error(path, f'"{key}" must be a string')
    if not manifest.get("id"):
        report.error(path, 'the campaign has no "id"')
    version = manifest.get("version")
    if isinstance(version, str) and not VERSION_RE.match(version):
        report.error(path, f'version "{version}" is not of the form YYYYMMDD.hhmm')
    for key in ("starting_wealth", "wealth"):
        if manifest.get(key) is not None and not is_int(manifest[key]):
            report.error(path, f'"{key}" must be a whole number')

    items = manifest.get("items", {})
    if not isinstance(items, dict):
        report.error(path, '"items" must be an object')
        items = {}
    for item_id, item in items.items():
        if not isinstance(item, dict):
            report.error(path, f'item "{item_id}" is not an object and is ignored by the player')
            continue
        for key in ("name", "category", "weight", "value", "description", "asset"):
            if key not in item:
                report.error(path, f'item "{item_id}" has no "{key}"')
        for key in ("name", "category", "description", "asset"):
            if key in item and not isinstance(item[key], str):
                report.error(path, f'item "{item_id}": "{key}" must be a string')
        for key in ("weight", "value"):
            if key in item and not is_number(item[key]):
                report.error(path, f'item "{item_id}": "{key}" must be a number')
        asset = item.get("asset")
        if isinstance(asset, str) and asset and not asset.startswith(("http://", "https://")):
            check_picture(resolve_campaign_ref(folder, root, asset), report, path, f'picture of item "{item_id}"')

    starting_items = []
    inventory = manifest.get("starting_inventory", [])
    if not isinstance(inventory, list):
        report.error(path, '"starting_inventory" must be a list')
        inventory = []
    for entry in inventory:
        item_id = str(entry.get("id", "")) if isinstance(entry, dict) else str(entry)
        if isinstance(entry, dict) and "qty" in entry and not is_int(entry["qty"]):
            report.error(path, f'starting item "{item_id}": "qty" must be a whole number')
        if item_id not in items:
            report.error(path, f'starting item "{item_id}" is not in the item catalogue')
        starting_items.append(item_id)

    cover = manifest.get("cover_asset", "cover.jpg")
    if isinstance(cover, str) and cover:
        check_picture(resolve_campaign_ref(folder, root, cover), report, path, "campaign cover")

    chapters = []
    entries = manifest.get("chapters", [])
    if not isinstance(entries, list) or not entries:
        report.error(path, 'the campaign has no "chapters" list')
        entries = []
    for entry in entries:
        if not isinstance(entry, dict):
            report.error(path, "every chapter entry must be an object")
            continue
        for key in ("id", "title", "path", "version"):
            if entry.get(key) is not None and not isinstance(entry[key], str):
                report.error(path, f'chapter "{key}" must be a string')
        if entry.get("number") is not None and not is_number(entry["number"]):
            report.error(path, 'chapter "number" must be a number')
        chapter_id, number, title, chapter_path = chapter_from_entry(entry)
        chapter_folder = os.path.join(folder, str(chapter_path).strip("/"))
        chapter = Chapter(str(chapter_id), number, str(title), str(chapter_path), chapter_folder)
        chapter.story_file = os.path.join(chapter_folder, "story.json")
        if not os.path.isfile(chapter.story_file):
            report.error(path, f'chapter "{chapter_id}" has no story.json at {os.path.relpath(chapter.story_file, root)}')
        else:
            chapter.story = load_json(chapter.story_file, report)
        check_picture(os.path.join(chapter_folder, "cover.jpg"), report, path, f'cover of chapter "{chapter_id}"')
        chapters.append(chapter)
    paths = [c.path for c in chapters]
    if len(set(paths)) != len(paths):
        report.error(path, "two chapters share one path")

    campaign = Campaign(folder, path, manifest, chapters, items, starting_items)
    hero_name = manifest.get("default_character") or "character.json"
    hero_file = os.path.join(folder, hero_name)
    if os.path.isfile(hero_file):
        data = load_json(hero_file, report)
        if data is not None:
            campaign.hero = check_character(hero_file, data, report, folder, root, known_skills)
    elif manifest.get("default_character"):
        report.error(path, f'default hero "{hero_name}" does not exist')
    return campaign


# --------------------------------------------------------------------------------------------
# Stories

def choice_targets(choice):
    targets = []
    if isinstance(choice.get("target_node"), str) and choice["target_node"]:
        targets.append(choice["target_node"])
    details = choice.get("roll_details")
    if isinstance(details, dict):
        for key in ("success_node", "failure_node"):
            if isinstance(details.get(key), str) and details[key]:
                targets.append(details[key])
    return targets


def all_actions(choice):
    actions = [a for a in choice.get("actions") or [] if isinstance(a, dict)]
    details = choice.get("roll_details")
    if isinstance(details, dict):
        for key in ("success_actions", "failure_actions"):
            actions.extend(a for a in details.get(key) or [] if isinstance(a, dict))
    return actions


def set_flags_of(story):
    """Flags that some action of the story can set to true, and those it sets at all."""
    true_flags, any_flags = set(), set()
    for node in (story.get("nodes") or {}).values():
        if not isinstance(node, dict):
            continue
        for choice in node.get("choices") or []:
            if not isinstance(choice, dict):
                continue
            for action in all_actions(choice):
                if str(action.get("type", "")).upper() == "SET_FLAG" and isinstance(action.get("key"), str):
                    key = action["key"].removeprefix("flags.")
                    any_flags.add(key)
                    if action.get("value") is True:
                        true_flags.add(key)
    return true_flags, any_flags


def check_action(action, where, report, story_file, campaign, root):
    kind = str(action.get("type", ""))
    upper = kind.upper()
    if upper not in ACTION_TYPES:
        report.error(story_file, f'{where}: unknown action type "{kind}" does nothing')
        return
    if upper in ACTIONS_NEEDING_KEY and not isinstance(action.get("key"), str):
        report.error(story_file, f'{where}: {upper} needs a "key"')
        return
    if upper == "SET_FLAG" and not isinstance(action.get("value"), bool):
        report.error(story_file, f'{where}: SET_FLAG "{action.get("key")}" needs a boolean value')
    if upper in ("ADD_INVENTORY", "REMOVE_INVENTORY") and action["key"] not in campaign.items:
        report.error(story_file, f'{where}: item "{action["key"]}" is not in the item catalogue')
    if upper == "ADD_INVENTORY":
        value = action.get("value")
        if value is not None and amount_of(value) is None:
            report.error(story_file, f'{where}: ADD_INVENTORY quantity {value!r} is not a whole number')
        asset = action.get("asset")
        if isinstance(asset, str) and asset and not asset.startswith(("http://", "https://")):
            check_picture(resolve_campaign_ref(campaign.folder, root, asset), report, story_file, f"{where}: item picture")
    if upper in AMOUNT_ACTIONS and amount_of(action.get("value")) is None:
        report.error(story_file, f'{where}: {upper} amount {action.get("value")!r} reads as 0')
    if upper in ("DEAL_DAMAGE", "HEAL") and damage_range(action) is None:
        report.error(story_file, f'{where}: {upper} formula or value does not read as a number or dice formula')


def check_story(campaign, chapter, is_last, root, report, campaign_flags, known_skills):
    story, story_file = chapter.story, chapter.story_file
    if not isinstance(story, dict):
        report.error(story_file, "the story document must be a JSON object")
        return None
    nodes = story.get("nodes")
    if not isinstance(nodes, dict) or not nodes:
        report.error(story_file, 'the story has no "nodes"')
        return None
    for key, node in nodes.items():
        if not isinstance(node, dict):
            report.error(story_file, f'node "{key}" is not an object and is skipped by the player')
    nodes = {k: v for k, v in nodes.items() if isinstance(v, dict)}
    start = story.get("starting_node", next(iter(nodes)))
    if not isinstance(story.get("chapter_title", ""), str) or not story.get("chapter_title"):
        report.error(story_file, 'the story has no "chapter_title"')
    if str(start) not in nodes:
        report.error(story_file, f'starting node "{start}" does not exist')
        return None
    start = str(start)
    true_flags, any_flags = campaign_flags

    onward = []
    for node_id, node in nodes.items():
        where = f'node "{node_id}"'
        if node.get("id") != node_id:
            report.error(story_file, f'{where}: its "id" field is {node.get("id")!r}, not its key')
        assets = node.get("assets", {})
        if not isinstance(assets, dict):
            report.error(story_file, f'{where}: "assets" must be an object')
            assets = {}
        if not assets.get("location"):
            report.error(story_file, f'{where}: no "location" room name in its assets')
        for key in ("illustration", "background"):
            ref = assets.get(key)
            if isinstance(ref, str) and ref and not ref.startswith(("http://", "https://")):
                check_picture(resolve_scene_ref(campaign.folder, chapter.path, root, ref), report, story_file, f"{where}: {key}")
        segments = node.get("description_segments", [])
        if not isinstance(segments, list):
            report.error(story_file, f'{where}: "description_segments" must be a list')
            segments = []
        if not segments and not node.get("text"):
            report.error(story_file, f"{where}: has neither text nor description segments")
        for index, segment in enumerate(segments):
            if isinstance(segment, dict):
                check_condition(str(segment.get("condition", "always")), f"{where} segment {index + 1}",
                                report, story_file, campaign, true_flags, any_flags)
        choices = node.get("choices", [])
        if not isinstance(choices, list):
            report.error(story_file, f'{where}: "choices" must be a list')
            choices = []
        if not choices and not is_last:
            report.error(story_file, f"{where}: has no choices, and a player there is stuck")
        seen_ids = set()
        for choice in choices:
            if not isinstance(choice, dict):
                report.error(story_file, f"{where}: a choice that is not an object is skipped")
                continue
            check_choice(choice, node_id, nodes, chapter, is_last, report, story_file, campaign, root,
                         true_flags, any_flags, known_skills, seen_ids)
            ctype = choice.get("type", "navigate")
            if ctype in ADVANCE_TYPES:
                onward.append(node_id)
            if any(str(a.get("type", "")).upper() == "SET_FLAG" and a.get("key") in COMPLETION_FLAGS
                   and a.get("value") is True for a in all_actions(choice)):
                onward.append(node_id)

    # Milestones are accomplished by the flag of the same name.
    milestones = story.get("milestones", {})
    if not isinstance(milestones, dict):
        report.error(story_file, '"milestones" must be an object')
        milestones = {}
    for mid, meta in milestones.items():
        if not isinstance(meta, dict):
            continue
        for key in ("title", "description", "discovered_node", "discovered_flag"):
            if meta.get(key) is not None and not isinstance(meta[key], str):
                report.error(story_file, f'milestone "{mid}": "{key}" must be a string')
        for key in ("is_required", "is_secret"):
            if meta.get(key) is not None and not isinstance(meta[key], bool):
                report.error(story_file, f'milestone "{mid}": "{key}" must be a boolean')
        if mid not in true_flags:
            report.error(story_file, f'milestone "{mid}" can never be accomplished: no action sets that flag true')
        if meta.get("discovered_node") and meta["discovered_node"] not in nodes:
            report.error(story_file, f'milestone "{mid}": discovered_node "{meta["discovered_node"]}" does not exist')
        if meta.get("discovered_flag") and meta["discovered_flag"] not in true_flags:
            report.error(story_file, f'milestone "{mid}": discovered_flag "{meta["discovered_flag"]}" is never set')
    chapter_true, _ = set_flags_of(story)
    for flag in sorted(chapter_true - set(milestones)):
        report.error(story_file, f'flag "{flag}" is set here but is no milestone of this chapter, '
                     "so the quest map shows it as an untitled required card")
    npcs = story.get("npcs", {})
    if isinstance(npcs, dict):
        for nid, npc in npcs.items():
            if isinstance(npc, dict):
                for key in ("name", "title", "appearance", "disposition", "location_room_id", "asset"):
                    if npc.get(key) is not None and not isinstance(npc[key], str):
                        report.error(story_file, f'npc "{nid}": "{key}" must be a string')

    # Every node reachable from the start, along any choice or dice outcome.
    seen = {start}
    queue = deque([start])
    while queue:
        node = nodes[queue.popleft()]
        for choice in node.get("choices") or []:
            if isinstance(choice, dict) and choice.get("type") != "restart":
                for target in choice_targets(choice):
                    if target in nodes and target not in seen:
                        seen.add(target)
                        queue.append(target)
    for node_id in nodes:
        if node_id not in seen:
            report.error(story_file, f'node "{node_id}" cannot be reached from "{start}"')
    if not onward:
        wanted = "a way to finish the campaign (a choice that sets escaped_vault)" if is_last else "a next_chapter choice"
        report.error(story_file, f"the chapter has no {wanted}")
    return nodes, start, onward


def check_condition(text, where, report, story_file, campaign, true_flags, any_flags):
    tests, problem = parse_condition(text)
    if problem:
        report.error(story_file, f"{where}: {problem}")
    for test in tests:
        if test.kind == "item" and test.name not in campaign.items:
            report.error(story_file, f'{where}: item "{test.name}" is not in the item catalogue')
        if test.kind == "flag" and test.name not in any_flags:
            report.error(story_file, f'{where}: flag "{test.name}" is never set by any action of the campaign')
        elif test.kind == "flag" and not test.negated and test.name not in true_flags:
            report.error(story_file, f'{where}: flag "{test.name}" is never set true, so this never holds')


def check_choice(choice, node_id, nodes, chapter, is_last, report, story_file, campaign, root,
                 true_flags, any_flags, known_skills, seen_ids):
    cid = choice.get("id")
    where = f'node "{node_id}" choice "{cid}"'
    if not isinstance(cid, str) or not cid:
        report.error(story_file, f'node "{node_id}": a choice has no "id"')
    elif cid in seen_ids:
        report.error(story_file, f"{where}: the id is used twice in this node")
    seen_ids.add(cid)
    if not choice.get("text"):
        report.error(story_file, f"{where}: has no text")
    ctype = choice.get("type", "navigate")
    if ctype not in CHOICE_TYPES:
        report.error(story_file, f'{where}: unknown type "{ctype}"')
    conditions = choice.get("conditions", [])
    if not isinstance(conditions, list):
        report.error(story_file, f'{where}: "conditions" must be a list')
        conditions = []
    for condition in conditions:
        check_condition(str(condition), where, report, story_file, campaign, true_flags, any_flags)
    if "lock_reason" in choice and not isinstance(choice["lock_reason"], str):
        report.error(story_file, f'{where}: "lock_reason" must be a string')
    actions = choice.get("actions", [])
    if not isinstance(actions, list):
        report.error(story_file, f'{where}: "actions" must be a list')
        actions = []
    for action in actions:
        if isinstance(action, dict):
            check_action(action, where, report, story_file, campaign, root)
    details = choice.get("roll_details")
    if ctype == "roll":
        if not isinstance(details, dict):
            report.error(story_file, f'{where}: a roll choice needs "roll_details"')
        else:
            check_roll(details, where, nodes, report, story_file, campaign, root, known_skills)
    elif ctype == "navigate":
        target = choice.get("target_node")
        if not isinstance(target, str) or not target:
            report.error(story_file, f"{where}: has no target_node")
        elif target not in nodes:
            report.error(story_file, f'{where}: target_node "{target}" does not exist')
    elif ctype in ADVANCE_TYPES:
        if is_last:
            report.error(story_file, f"{where}: {ctype} in the last chapter has no chapter to go to")
        target = choice.get("target_node")
        if target and target not in nodes:
            report.error(story_file, f'{where}: target_node "{target}" does not exist')


def check_roll(details, where, nodes, report, story_file, campaign, root, known_skills):
    attribute = details.get("attribute", "dexterity")
    if not isinstance(attribute, str) or attribute.lower() not in ATTRIBUTE_NAMES:
        report.error(story_file, f'{where}: attribute {attribute!r} is not an attribute (its modifier reads as 0)')
    skill = details.get("skill")
    if skill is not None:
        if not isinstance(skill, str):
            report.error(story_file, f'{where}: skill must be a string')
        elif skill.lower() not in STANDARD_SKILLS and skill not in known_skills:
            report.error(story_file, f'{where}: skill "{skill}" is held by no shipped character (its bonus is always 0)')
    if "dc" in details and not is_int(details["dc"]):
        report.error(story_file, f'{where}: "dc" must be a whole number')
    for key in ("success_node", "failure_node"):
        target = details.get(key)
        if not isinstance(target, str) or not target:
            report.error(story_file, f'{where}: roll has no "{key}"')
        elif target not in nodes:
            report.error(story_file, f'{where}: {key} "{target}" does not exist')
    for key in ("success_actions", "failure_actions"):
        actions = details.get(key, [])
        if not isinstance(actions, list) or not all(isinstance(a, dict) for a in actions):
            report.error(story_file, f'{where}: "{key}" must be a list of objects')
            continue
        for action in actions:
            check_action(action, f"{where} ({key})", report, story_file, campaign, root)


# --------------------------------------------------------------------------------------------
# Can the chapter be finished from a restart? A search over (node, flags, items), with every
# dice check allowed both ways and every condition honoured.

def finishable_from_restart(campaign, nodes, start, is_last, limit=200000):
    def apply(actions, flags, items):
        flags, items = dict(flags), set(items)
        for action in actions:
            kind = str(action.get("type", "")).upper()
            key = action.get("key")
            if kind == "SET_FLAG" and isinstance(key, str):
                flags[key.removeprefix("flags.")] = action.get("value") is True
            elif kind == "ADD_INVENTORY" and isinstance(key, str):
                items.add(key)
            elif kind == "REMOVE_INVENTORY" and isinstance(key, str):
                items.discard(key)
        return flags, items

    def finished(choice, flags, items):
        if choice.get("type") in ADVANCE_TYPES and not is_last:
            return True
        after, _ = apply(all_actions(choice), flags, items)
        return is_last and any(after.get(f) for f in COMPLETION_FLAGS)

    def key_of(node, flags, items):
        return node, frozenset(k for k, v in flags.items() if v), frozenset(items)

    first = (start, {}, set(campaign.starting_items))
    seen = {key_of(*first)}
    queue = deque([first])
    while queue and len(seen) < limit:
        node_id, flags, items = queue.popleft()
        for choice in nodes[node_id].get("choices") or []:
            if not isinstance(choice, dict):
                continue
            if not all(evaluate(str(c), flags, items) for c in choice.get("conditions") or []):
                continue
            if finished(choice, flags, items):
                return True
            ctype = choice.get("type", "navigate")
            base_flags, base_items = apply([a for a in choice.get("actions") or [] if isinstance(a, dict)], flags, items)
            moves = []
            if ctype == "navigate":
                moves.append((choice.get("target_node"), base_flags, base_items))
            elif ctype == "roll" and isinstance(choice.get("roll_details"), dict):
                details = choice["roll_details"]
                for node_key, action_key in (("success_node", "success_actions"), ("failure_node", "failure_actions")):
                    f, i = apply(details.get(action_key) or [], base_flags, base_items)
                    moves.append((details.get(node_key), f, i))
            for target, f, i in moves:
                if target in nodes and key_of(target, f, i) not in seen:
                    seen.add(key_of(target, f, i))
                    queue.append((target, f, i))
    return False


# --------------------------------------------------------------------------------------------
# Scripted routes: a deterministic model of the engine, pessimistic about dice damage.

class RouteError(Exception):
    pass


def parse_routes(path, report):
    routes = []
    try:
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
    except OSError as exc:
        report.error(path, f"cannot read routes: {exc}")
        return routes
    for block in re.findall(r"```route\n(.*?)```", text, flags=re.S):
        route = {"chapters": []}
        for line in block.strip().splitlines():
            if ":" not in line:
                continue
            key, value = (part.strip() for part in line.split(":", 1))
            if key in ("name", "campaign", "character", "expect"):
                route[key] = value
            else:
                route["chapters"].append((key, value.split()))
        routes.append(route)
    if not routes:
        report.error(path, "holds no ```route blocks")
    return routes


def play_route(route, campaigns, heroes):
    campaign = next((c for c in campaigns if c.manifest.get("id") == route.get("campaign")), None)
    if campaign is None:
        raise RouteError(f'campaign "{route.get("campaign")}" not found')
    hero = next((h for h in heroes if h.get("name") == route.get("character")), None)
    if hero is None:
        raise RouteError(f'character "{route.get("character")}" not found')
    expect = route.get("expect")
    if expect not in ("next_chapter", "completed", "death"):
        raise RouteError(f'expect must be next_chapter, completed or death, not "{expect}"')
    # Pessimistic dice: the worst damage and the least healing, unless we expect to die.
    hostile = expect != "death"
    armour = hero.get("base_armor_class", 10)
    health_max = hero.get("health", {}).get("max", 10)
    state = {
        "hp": health_max,
        "energy": hero.get("energy", {}).get("max", 0),
        "energy_max": hero.get("energy", {}).get("max", 0),
        "wealth": campaign.manifest.get("starting_wealth", campaign.manifest.get("wealth", 0)),
        "items": list(campaign.starting_items),
        "flags": {},
    }

    def apply(action):
        kind = str(action.get("type", "")).upper()
        key = action.get("key")
        if kind == "SET_FLAG":
            state["flags"][key.removeprefix("flags.")] = action.get("value") is True
        elif kind == "ADD_INVENTORY":
            if key not in state["items"]:
                state["items"].append(key)
        elif kind == "REMOVE_INVENTORY":
            state["items"] = [i for i in state["items"] if i != key]
        elif kind == "ADD_WEALTH":
            state["wealth"] += amount_of(action.get("value")) or 0
        elif kind == "REMOVE_WEALTH":
            state["wealth"] = max(state["wealth"] - (amount_of(action.get("value")) or 0), 0)
        elif kind == "SET_WEALTH":
            state["wealth"] = max(amount_of(action.get("value")) or 0, 0)
        elif kind == "SPEND_ENERGY":
            state["energy"] = max(state["energy"] - (amount_of(action.get("value")) or 0), 0)
        elif kind == "RESTORE_ENERGY":
            state["energy"] = min(state["energy"] + (amount_of(action.get("value")) or 0), state["energy_max"])
        elif kind == "DEAL_DAMAGE":
            low, high = damage_range(action)
            damage = max((high if hostile else low) - armour // 5, 1)
            state["hp"] = max(state["hp"] - damage, 0)
        elif kind == "HEAL":
            low, high = damage_range(action)
            state["hp"] = min(state["hp"] + (low if hostile else high), health_max)

    chapters = campaign.chapters
    if [c for c, _ in route["chapters"]] != [c.path for c in chapters[:len(route["chapters"])]]:
        raise RouteError("chapters must be played in manifest order from the first")
    for index, (chapter_path, choice_ids) in enumerate(route["chapters"]):
        chapter = chapters[index]
        nodes = chapter.story["nodes"]
        node_id = str(chapter.story.get("starting_node", next(iter(nodes))))
        last_segment = index == len(route["chapters"]) - 1
        for step, choice_id in enumerate(choice_ids, 1):
            where = f"{chapter_path} step {step} ({choice_id} at {node_id})"
            if state["hp"] <= 0:
                raise RouteError(f"{where}: the character is already dead")
            node = nodes[node_id]
            choice = next((c for c in node.get("choices") or [] if c.get("id") == choice_id), None)
            if choice is None:
                raise RouteError(f"{where}: no such choice here")
            items = set(state["items"])
            if not all(evaluate(str(c), state["flags"], items) for c in choice.get("conditions") or []):
                raise RouteError(f"{where}: the choice is locked")
            ctype = choice.get("type", "navigate")
            if ctype == "roll":
                raise RouteError(f"{where}: a dice check cannot be scripted")
            for action in choice.get("actions") or []:
                apply(action)
            if ctype in ADVANCE_TYPES:
                if step != len(choice_ids):
                    raise RouteError(f"{where}: the chapter ends here, but the route goes on")
                if index + 1 >= len(chapters):
                    raise RouteError(f"{where}: there is no following chapter")
                break
            if ctype == "restart":
                raise RouteError(f"{where}: the route restarts the chapter")
            node_id = choice.get("target_node")
        else:
            if not last_segment:
                raise RouteError(f"{chapter_path}: the route does not reach the next chapter")
    outcome = "death" if state["hp"] <= 0 else (
        "completed" if any(state["flags"].get(f) for f in COMPLETION_FLAGS) else "next_chapter")
    last_choice_type = None
    last_path, last_ids = route["chapters"][-1]
    if expect == "next_chapter":
        chapter = chapters[len(route["chapters"]) - 1]
        # the last choice taken must be the chapter advance
        for node in chapter.story["nodes"].values():
            for choice in node.get("choices") or []:
                if choice.get("id") == last_ids[-1] and choice.get("type") in ADVANCE_TYPES:
                    last_choice_type = "advance"
        if last_choice_type != "advance" or state["hp"] <= 0:
            raise RouteError(f"expected to reach the next chapter, got {outcome}")
    elif outcome != expect:
        raise RouteError(f"expected {expect}, got {outcome} (health {state['hp']})")
    return state


# --------------------------------------------------------------------------------------------
# Summaries for the playthrough notes

def summarise(campaign):
    lines = [f"## {campaign.manifest.get('title')} ({campaign.manifest.get('id')})", ""]
    for chapter in campaign.chapters:
        story = chapter.story or {}
        nodes = story.get("nodes") or {}
        rooms = []
        for node in nodes.values():
            room = (node.get("assets") or {}).get("location")
            if room and room not in rooms:
                rooms.append(room)
        lines.append(f"### {chapter.title} ({chapter.path}): {len(nodes)} nodes, {len(rooms)} rooms")
        lines.append("")
        lines.append("Rooms: " + ", ".join(rooms) + ".")
        lines.append("")
        lines.append("Milestones:")
        for mid, meta in (story.get("milestones") or {}).items():
            kind = "required" if meta.get("is_required") else ("secret" if meta.get("is_secret") else "optional")
            extra = ""
            if meta.get("is_secret") and meta.get("is_required"):
                kind = "required, secret"
            if meta.get("discovered_node"):
                extra = f", revealed at node `{meta['discovered_node']}`"
            if meta.get("discovered_flag"):
                extra = f", revealed by flag `{meta['discovered_flag']}`"
            lines.append(f"- `{mid}`: {meta.get('title', mid)} ({kind}{extra})")
        lines.append("")
        lines.append("Dice checks:")
        for node_id, node in nodes.items():
            for choice in node.get("choices") or []:
                details = choice.get("roll_details")
                if choice.get("type") == "roll" and isinstance(details, dict):
                    skill = f" + {details['skill']}" if details.get("skill") else ""
                    lines.append(f"- `{node_id}` / `{choice.get('id')}`: {details.get('attribute', 'dexterity').upper()}"
                                 f"{skill}, DC {details.get('dc', 10)}: success `{details.get('success_node')}`, "
                                 f"failure `{details.get('failure_node')}`")
        lines.append("")
    return "\n".join(lines)


# --------------------------------------------------------------------------------------------

def find_campaign_folders(root):
    found = []
    for top in ("assets", "content"):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            if "campaign.json" in files:
                found.append(folder)
                dirs[:] = []
    return found


def folder_size(path):
    total = 0
    for folder, _, files in os.walk(path):
        total += sum(os.path.getsize(os.path.join(folder, f)) for f in files)
    return total


def check_all(root, routes_file=None, summary=False):
    report = Report(root)
    known_skills = set(STANDARD_SKILLS)
    stock = check_stock_characters(root, report, known_skills)

    registry_file = os.path.join(root, "assets", "registry.json")
    registry = load_json(registry_file, report)
    listed = []
    if isinstance(registry, dict):
        paths = registry.get("installed_campaign_paths")
        if not isinstance(paths, list):
            report.error(registry_file, '"installed_campaign_paths" must be a list')
            paths = []
        for entry in paths:
            if not isinstance(entry, str) or not entry.startswith("assets/") or entry.endswith("/"):
                report.error(registry_file, f"{entry!r} must be an asset path without a trailing slash")
                continue
            if not os.path.isfile(os.path.join(root, entry, "campaign.json")):
                report.error(registry_file, f'"{entry}" holds no campaign.json')
            listed.append(os.path.normpath(os.path.join(root, entry)))

    campaigns = []
    for folder in find_campaign_folders(root):
        shipped = os.path.relpath(folder, root).startswith("assets" + os.sep)
        if shipped and os.path.normpath(folder) not in listed:
            report.error(folder, "shipped campaign is not listed in assets/registry.json")
        campaign = check_manifest(folder, root, report, known_skills)
        if campaign is not None:
            campaigns.append(campaign)

    shipped_ids = {}
    served = {}
    for campaign in campaigns:
        cid = str(campaign.manifest.get("id", "")).strip().lower()
        if os.path.relpath(campaign.folder, root).startswith("assets" + os.sep):
            if cid in shipped_ids:
                report.error(campaign.manifest_file, f'campaign id "{cid}" is shipped twice')
            shipped_ids[cid] = campaign
        else:
            served.setdefault(cid, []).append(campaign)
    for cid, copies in served.items():
        versions = [c.manifest.get("version") for c in copies]
        if len(set(versions)) != len(versions):
            report.error(copies[0].manifest_file, f'campaign "{cid}" is served twice with the same version')

    for campaign in campaigns:
        flags = (set(), set())
        for chapter in campaign.chapters:
            if isinstance(chapter.story, dict):
                t, a = set_flags_of(chapter.story)
                flags[0].update(t)
                flags[1].update(a)
        for index, chapter in enumerate(campaign.chapters):
            if chapter.story is None:
                continue
            is_last = index == len(campaign.chapters) - 1
            result = check_story(campaign, chapter, is_last, root, report, flags, known_skills)
            if result is None:
                continue
            nodes, start, onward = result
            if onward and not finishable_from_restart(campaign, nodes, start, is_last):
                report.error(chapter.story_file, "the chapter cannot be finished from a restart "
                             "(starting inventory, no flags) with the choices its conditions allow")

    heroes = [h for _, h in stock] + [c.hero for c in campaigns if c.hero]
    keys = {}
    for hero in heroes:
        key = str(hero.get("name", "Adventurer")).strip().lower()
        if key in keys:
            report.warn(None, f'two characters share the roster key "{key}"')
        keys[key] = hero

    size = folder_size(os.path.join(root, "assets"))
    if size > ASSET_BUDGET_BYTES:
        report.error(os.path.join(root, "assets"), f"assets/ holds {size / 1048576:.1f} MB, over the 15 MB budget")

    if routes_file:
        for route in parse_routes(routes_file, report):
            try:
                play_route(route, campaigns, heroes)
            except RouteError as exc:
                report.error(routes_file, f'route "{route.get("name", "?")}": {exc}')
            except (KeyError, TypeError, AttributeError) as exc:
                report.error(routes_file, f'route "{route.get("name", "?")}": cannot be played ({exc})')

    if summary:
        for campaign in campaigns:
            print(summarise(campaign))
    return report, campaigns


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")),
                        help="repository root holding assets/ and content/")
    parser.add_argument("--routes", help="markdown file with ```route blocks to play (default: content/PLAYTHROUGH.md when present)")
    parser.add_argument("--no-routes", action="store_true", help="do not play the scripted routes")
    parser.add_argument("--summary", action="store_true", help="print rooms, milestones and dice checks per chapter")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    routes = args.routes
    if routes is None and not args.no_routes:
        default = os.path.join(root, "content", "PLAYTHROUGH.md")
        routes = default if os.path.isfile(default) else None
    report, campaigns = check_all(root, routes, args.summary)
    for line in report.warnings:
        print(f"warning: {line}", file=sys.stderr)
    for line in report.errors:
        print(f"error: {line}", file=sys.stderr)
    chapters = sum(len(c.chapters) for c in campaigns)
    status = "FAILED" if report.errors else "ok"
    print(f"content check {status}: {len(campaigns)} campaigns, {chapters} chapters, "
          f"{len(report.errors)} errors, {len(report.warnings)} warnings", file=sys.stderr)
    return 1 if report.errors else 0


if __name__ == "__main__":
    sys.exit(main())
