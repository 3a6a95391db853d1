#!/usr/bin/env python3
"""Paints every picture that Tavrune ships: scenes, covers, items and portraits.

    python3 tools/art/make_art.py            # everything
    python3 tools/art/make_art.py toll_hall  # only the named pictures (file stems)
    python3 tools/art/make_art.py --list     # what would be painted, and where

Needs numpy and PIL (Debian: python3-numpy, python3-pil). Every picture has a fixed seed
derived from its name, so a re-run paints the same pictures again.
"""

from __future__ import annotations

import argparse
import math
import os
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402

import objects  # noqa: E402
import scenes  # noqa: E402
from paint import GOLD, Canvas, arch_points, column, mix, save_jpeg  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
VAULT = os.path.join(ROOT, "assets", "campaigns", "sunken_vault")
CHARACTERS = os.path.join(ROOT, "assets", "characters")
SERVER = os.path.join(ROOT, "content", "server")
SERVER_V2 = os.path.join(ROOT, "content", "server-v2")
QUALITY = 80


def seed_of(name):
    return zlib.crc32(name.encode("utf-8"))


# -------------------------------------------------------------------- sample campaign scenes

def lamp_street(seed):
    """A fogbound street of gas lamps, for the lamplighter's sample campaign."""
    c = Canvas(1280, 720, seed)
    c.vgradient([(0, "#070b14"), (0.5, "#1b2230"), (0.56, "#10141c"), (1, "#05070a")])
    c.fog("#6a7080", 0.25, 0.2, 0.8)
    horizon = 400
    for k in range(10, -1, -1):
        t = k / 10
        for sx in (-1, 1):
            x = 640 + sx * (520 * (1 - t) ** 1.6 + 40)
            base = horizon + 300 * (1 - t) ** 1.6
            hgt = 360 * (1 - t) ** 1.6 + 40
            col = mix("#05070a", "#4a5060", t * 0.8)
            c.lines([[(x, base), (x, base - hgt)]], col, max(2, 10 * (1 - t)), 1.0)
            lit = (k + (sx > 0)) % 3 != 0
            if lit:
                c.glow(x, base - hgt, 120 * (1 - t) + 20, "#f4c25a", 0.55 * (1 - t * 0.5))
                r = 10 * (1 - t) + 3
                c.ellipse((x - r, base - hgt - r, x + r, base - hgt + r), "#ffe6a8", 0.95, 1)
        # house fronts
        for sx in (-1, 1):
            x0 = 640 + sx * (560 * (1 - t) ** 1.6 + 60)
            c.rect((min(x0, x0 + sx * 400), horizon - 330 * (1 - t) ** 1.4 - 60, max(x0, x0 + sx * 400),
                    horizon + 300 * (1 - t) ** 1.6), mix("#07090d", "#2a3040", t * 0.7), 0.6)
    c.reflect(horizon + 20, darkness=0.45, ripple=1.5, tint="#06080c")
    c.poly([(560, 720), (720, 720), (660, 430), (620, 430)], "#000000", 0.3, 8)
    # the lamplighter with his pole
    c.poly([(700, 640), (690, 540), (700, 510), (716, 504), (732, 510), (740, 540), (734, 640)], "#030405", 1.0)
    c.ellipse((704, 478, 730, 506), "#030405", 1.0)
    c.lines([[(734, 540), (800, 330)]], "#030405", 4, 1.0)
    c.glow(800, 330, 40, "#ffe6a8", 0.8)
    c.finish()
    return c


def ferry_crossing(seed):
    """A ferry on a black river at night, for the ferry sample campaign."""
    c = Canvas(1280, 720, seed)
    horizon = 360
    c.vgradient([(0, "#05080f"), (0.45, "#18202c"), (0.5, "#2a3240"), (0.5 + 1e-3, "#0a0e14"), (1, "#030507")])
    c.glow(300, 120, 80, "#dfe6ea", 0.6)
    c.ellipse((286, 106, 314, 134), "#eef2f4", 0.95, 1)
    c.fog("#8a94a0", 0.3, 0.35, 0.62, 0.08)
    c.poly([(0, horizon), (180, horizon - 40), (420, horizon - 20), (700, horizon - 55), (1000, horizon - 25), (1280, horizon - 45),
            (1280, horizon), (0, horizon)], "#080b10", 1.0)
    c.reflect(horizon, darkness=0.5, ripple=3.5, tint="#04070b")
    c.poly([(470, 512), (820, 512), (790, 540), (500, 540)], "#000000", 0.5, 6)
    # the boat and its ferryman
    c.poly([(470, 470), (820, 470), (780, 510), (510, 510)], "#040507", 1.0)
    c.poly([(640, 470), (632, 390), (640, 370), (656, 366), (670, 372), (676, 392), (668, 470)], "#040507", 1.0)
    c.ellipse((644, 344, 670, 370), "#040507", 1.0)
    c.lines([[(690, 400), (760, 560)]], "#040507", 4, 1.0)
    c.lines([[(500, 470), (500, 420)]], "#040507", 3, 1.0)
    c.glow(500, 412, 90, "#f4c25a", 0.7)
    c.ellipse((492, 404, 508, 422), "#ffe6a8", 0.95, 1)
    c.finish()
    return c


def sample_cover(scene_fn, name):
    return objects.cover_from_scene(scene_fn(seed_of(name)), emblem=False)


# -------------------------------------------------------------------- the job list

def jobs():
    """(output path, painter, size) for every picture."""
    out = []
    for chapter, painters in scenes.SCENES.items():
        for name, painter in painters.items():
            out.append((os.path.join(VAULT, chapter, name + ".jpg"), lambda p=painter, n=name: p(seed_of(n)), None))
    cover_scenes = {
        "cover": (scenes.barnacled_gate, "barnacled_gate", 0.16),
        os.path.join("chapter_01", "cover"): (scenes.ward_chamber, "ward_chamber", None),
        os.path.join("chapter_02", "cover"): (scenes.hall_of_ledgers, "hall_of_ledgers", 0.14),
        os.path.join("chapter_03", "cover"): (scenes.vault_heart, "vault_heart", 0.14),
    }
    for stem, (painter, name, y) in cover_scenes.items():
        out.append((os.path.join(VAULT, stem + ".jpg"),
                    lambda p=painter, n=name, y=y: objects.cover_from_scene(p(seed_of(n + "/cover")), emblem=y is not None,
                                                                            emblem_y=y or 0), None))
    for name, painter in objects.ITEMS.items():
        out.append((os.path.join(VAULT, f"item_{name}.jpg"),
                    lambda p=painter, n=name: p(Canvas(objects.S, objects.S, seed_of(n))), (256, 256)))
    for name, painter in objects.PORTRAITS.items():
        if name == "tamsin_harrow":
            path = os.path.join(VAULT, "character.jpg")
        else:
            path = os.path.join(CHARACTERS, name + ".jpg")
        out.append((path, lambda p=painter, n=name: p(seed_of(n)), None))
    # the server samples: a cover per campaign and per chapter, one scene each
    for root in (SERVER, SERVER_V2):
        wager = os.path.join(root, "lamplighters_wager")
        out.append((os.path.join(wager, "cover.jpg"), lambda: sample_cover(lamp_street, "wager/cover"), None))
        out.append((os.path.join(wager, "chapter_01", "cover.jpg"), lambda: sample_cover(lamp_street, "wager/ch1"), None))
        out.append((os.path.join(wager, "chapter_01", "lamp_street.jpg"), lambda: lamp_street(seed_of("lamp_street")), (960, 540)))
    ferry = os.path.join(SERVER, "fogbound_ferry")
    out.append((os.path.join(ferry, "cover.jpg"), lambda: sample_cover(ferry_crossing, "ferry/cover"), None))
    out.append((os.path.join(ferry, "chapter_01", "cover.jpg"), lambda: sample_cover(ferry_crossing, "ferry/ch1"), None))
    out.append((os.path.join(ferry, "character.jpg"), lambda: objects.default_portrait(seed_of("wren_ashby")), None))
    out.append((os.path.join(ferry, "chapter_01", "ferry_crossing.jpg"), lambda: ferry_crossing(seed_of("ferry_crossing")),
                (960, 540)))
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("names", nargs="*", help="paint only the pictures with these file stems")
    parser.add_argument("--list", action="store_true", help="list the pictures and exit")
    args = parser.parse_args(argv)
    todo = jobs()
    if args.names:
        todo = [j for j in todo if os.path.splitext(os.path.basename(j[0]))[0] in args.names
                or os.path.relpath(j[0], ROOT) in args.names]
    for path, painter, size in todo:
        if args.list:
            print(os.path.relpath(path, ROOT))
            continue
        started = time.time()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        save_jpeg(painter().image(), path, size, QUALITY)
        print(f"{os.path.relpath(path, ROOT)}  {os.path.getsize(path) // 1024} KB  {time.time() - started:.1f}s", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
