#!/usr/bin/python3
"""Shows the shipped campaign's scene pictures in the real window, each beside its node's text.

    /usr/bin/python3 tools/art/look.py build/debug/src/tavrune OUTPUT_DIR [PICTURE...]

For every scene picture of The Sunken Vault (or only the named ones, e.g. `toll_hall`) the
window previews the campaign, goes to the first node that shows the picture and saves two
screenshots: OUTPUT_DIR/<picture>-wide.png (picture beside the text, 1280 by 800) and
OUTPUT_DIR/<picture>-narrow.png (picture above the text, 600 by 800). The window runs under
Xvfb and is driven through the accessibility bus, like the end-to-end tests; nothing of the
documents folder or the roster is touched. Needs the window built (`scripts/screenshots`
builds it) and the packages of `scripts/setup`.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from tavrune_atspi import Session  # noqa: E402

CAMPAIGN = os.path.join(ROOT, "assets", "campaigns", "sunken_vault")
# Where a picture is better seen from a later node than the first that shows it.
PREFERRED = {"flooded_stacks": "stacks_edge", "archivists_study": "archivist_study"}


def first_words(node):
    text = node.get("text")
    if not text:
        segments = node.get("description_segments", [])
        always = [s["text"] for s in segments if s.get("condition") == "always"]
        # without an unconditional segment, the first one (shown to a hero who has done nothing yet)
        text = always[0] if always else segments[0]["text"]
    return text.strip().split("\n")[0][:40]


def pictures_by_chapter(wanted):
    """{chapter id: [(picture, node id, first words of its text)]} in story order."""
    campaign = json.load(open(os.path.join(CAMPAIGN, "campaign.json"), encoding="utf-8"))
    out = {}
    for chapter in campaign["chapters"]:
        story = json.load(open(os.path.join(CAMPAIGN, chapter["path"], "story.json"), encoding="utf-8"))
        seen = {}
        for node_id, node in story["nodes"].items():
            picture = os.path.splitext(node.get("assets", {}).get("illustration", ""))[0]
            if picture and (not wanted or picture in wanted):
                if picture not in seen or PREFERRED.get(picture) == node_id:
                    seen[picture] = (node_id, first_words(node))
        if seen:
            out[chapter["id"]] = [(p, n, w) for p, (n, w) in seen.items()]
    return out


def copy_with_chapter_first(folder, chapter_id):
    """A copy of the campaign that starts at `chapter_id` (the preview plays the first chapter); the
    chapters before it are left out, those after it kept, and the hero starts with one of every item
    (what the earlier chapters would have given), so the copy still checks clean."""
    target = os.path.join(folder, "sunken_vault")
    shutil.copytree(CAMPAIGN, target)
    path = os.path.join(target, "campaign.json")
    campaign = json.load(open(path, encoding="utf-8"))
    ids = [c["id"] for c in campaign["chapters"]]
    campaign["chapters"] = campaign["chapters"][ids.index(chapter_id):]
    held = {entry["id"] for entry in campaign.get("starting_inventory", [])}
    campaign.setdefault("starting_inventory", []).extend(
        {"id": item, "qty": 1} for item in campaign.get("items", {}) if item not in held)
    with open(path, "w", encoding="utf-8") as file:
        json.dump(campaign, file, ensure_ascii=False, indent=2)
    return target


def go_to(app, node_id, words):
    field = app.wait_for(lambda: next(iter(app.find_all(name="Node to go to")), None), describe="the node field")
    app.click(field)
    app.key("ctrl+a")
    app.type_text(node_id)
    app.key("Return")
    app.wait_for(lambda: any(words in text for text in app.texts()), describe=f"the text of {node_id}")
    app.xdotool("mousemove", "--sync", "2", "798")  # no tooltip or hover over what is looked at
    time.sleep(1.5)  # the picture's cross-fade


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 1
    program, out = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    os.makedirs(out, exist_ok=True)
    chapters = pictures_by_chapter(set(argv[3:]))
    only = os.environ.get("TAVRUNE_LOOK_CHAPTER")
    if only is None:
        # One accessibility session per process (the library binds to the first bus it meets):
        # each chapter is looked at by a process of its own.
        for chapter_id in chapters:
            env = dict(os.environ, TAVRUNE_LOOK_CHAPTER=chapter_id)
            if subprocess.run([sys.executable, os.path.abspath(__file__), *argv[1:]], env=env).returncode:
                return 1
        return 0
    for chapter_id, pictures in chapters.items():
        if chapter_id != only:
            continue
        with tempfile.TemporaryDirectory() as folder, Session(1280, 800) as session:
            campaign = copy_with_chapter_first(folder, chapter_id)
            documents = os.path.join(folder, "documents")
            os.makedirs(documents)
            app = session.launch(program, documents, ["--preview", campaign])
            try:
                app.wait_for_node("heading", "Preview \u00b7 The Sunken Vault", timeout=60)
            except Exception:
                app.screenshot(os.path.join(out, chapter_id + "-failed.png"))
                raise
            for picture, node_id, words in pictures:
                app.resize(1280, 800)
                go_to(app, node_id, words)
                app.screenshot(os.path.join(out, picture + "-wide.png"))
                app.resize(600, 800)
                time.sleep(1.0)
                narrow = app.screenshot(os.path.join(out, picture + "-narrow.png"))
                subprocess.run(["mogrify", "-crop", "600x800+0+0", "+repage", narrow], check=True)
                print(f"{picture}: {node_id}", flush=True)
            app.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
