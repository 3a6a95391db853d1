#!/usr/bin/env python3
"""Renders every picture that Tavrune ships: scenes, covers, items and portraits.

    tools/art/setup                              # once: installs Blender and OpenCV (Debian)
    /usr/bin/python3 tools/art/make_art.py       # everything
    /usr/bin/python3 tools/art/make_art.py toll_hall tide_chapel   # only these renders
    /usr/bin/python3 tools/art/make_art.py --list                  # the renders and their files
    /usr/bin/python3 tools/art/make_art.py --preview toll_hall     # a quick small look, in build/art/preview
    /usr/bin/python3 tools/art/make_art.py --finish-only           # re-finish the cached raw renders

Each picture is a 3D scene (vault.py, people.py, items.py, samples.py) that Blender renders
headless with Cycles on the processor (one thread per render, at the lowest priority); the raw
renders are kept in build/art/raw, and finish.py denoises, paints and grades them into the
JPEG files of the bundle. A render's seed comes from its name, so a re-run gives the same
pictures.
"""

from __future__ import annotations

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import time
import zlib
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
VAULT = os.path.join(ROOT, "assets", "campaigns", "sunken_vault")
CHARACTERS = os.path.join(ROOT, "assets", "characters")
SERVER = os.path.join(ROOT, "content", "server")
SERVER_V2 = os.path.join(ROOT, "content", "server-v2")
CACHE = os.path.join(ROOT, "build", "art")
QUALITY = 82

SCENE = (1280, 720)
COVER = (1200, 800)
PORTRAIT = (512, 512)
ITEM = (256, 256)


@dataclass
class Output:
    """One JPEG made from a render: where, how large, and which part of the render it keeps."""
    path: str
    size: tuple
    centre: tuple = (0.5, 0.5)


@dataclass
class Render:
    name: str
    module: str
    function: str
    raw: tuple          # render size in pixels
    samples: int
    outputs: list = field(default_factory=list)
    finish: dict = field(default_factory=dict)


def seed_of(name):
    return zlib.crc32(name.encode("utf-8"))


VAULT_SCENES = {
    "chapter_01": ["ebb_stair", "barnacled_gate", "fallen_colonnade", "toll_hall", "wardens_barracks",
                   "tide_chapel", "cartographers_niche", "sluice_gallery", "pump_room", "ward_chamber",
                   "lower_landing"],
    "chapter_02": ["archive_gate", "hall_of_ledgers", "copyists_cells", "reading_gallery", "tithe_scale",
                   "bindery", "flooded_stacks", "index_well", "archivists_study", "sealed_stair"],
    "chapter_03": ["coin_stair", "counting_house", "hall_of_pillars", "orrery_of_tides", "strongroom_gallery",
                   "drowned_treasury", "heart_door", "vault_heart", "breach_shaft", "tidal_flats"],
}
# Chapter covers are cut from one of the chapter's scenes (centre of the cut as a fraction).
CHAPTER_COVERS = {"chapter_01": ("barnacled_gate", (0.5, 0.5)), "chapter_02": ("hall_of_ledgers", (0.5, 0.5)),
                  "chapter_03": ("vault_heart", (0.5, 0.5))}
ITEMS = ["storm_lantern", "knotted_rope", "diver_chalk", "kelp_tonic", "iron_pry", "warden_sigil", "salt_candle",
         "cartographers_chart", "sounding_lens", "reckoners_ledger", "pearl_of_breath", "orrery_pin", "tide_heart"]
PORTRAITS = {"tamsin_harrow": [os.path.join(VAULT, "character.jpg")],
             "maren_voss": [os.path.join(CHARACTERS, "maren_voss.jpg")],
             "anselm_quill": [os.path.join(CHARACTERS, "anselm_quill.jpg")],
             "kestrel_dunmore": [os.path.join(CHARACTERS, "kestrel_dunmore.jpg")],
             "stock_hero": [os.path.join(CHARACTERS, "character.jpg")],
             "wren_ashby": [os.path.join(SERVER, "fogbound_ferry", "character.jpg")]}


# Scenes whose brightest part is held darker than the lamp-lit rooms' 0.82, so that it does not
# outshine the gold text beside the picture. Under the open sky the grey daylight is brought down so
# these scenes sit on the dark interface like the lamp-lit rooms do (the stair and the colonnade are
# seen beside the story's first pages); the ward's pale ring, on the great doors and in its chamber,
# is a wide band of light that would otherwise be finished almost white.
HELD_DARKER = {"ebb_stair": 0.48, "fallen_colonnade": 0.48, "tidal_flats": 0.6, "barnacled_gate": 0.66,
               "ward_chamber": 0.62}


def renders():
    out = []
    raw_scene = SCENE
    for chapter, names in VAULT_SCENES.items():
        for name in names:
            r = Render(name, "vault", name, raw_scene, 12, [Output(os.path.join(VAULT, chapter, name + ".jpg"), SCENE)])
            if name in HELD_DARKER:
                r.finish["top"] = HELD_DARKER[name]
            out.append(r)
    by_name = {r.name: r for r in out}
    for chapter, (name, centre) in CHAPTER_COVERS.items():
        by_name[name].outputs.append(Output(os.path.join(VAULT, chapter, "cover.jpg"), COVER, centre))
    out.append(Render("vault_cover", "vault", "vault_cover", COVER, 14,
                      [Output(os.path.join(VAULT, "cover.jpg"), COVER)]))
    for name, paths in PORTRAITS.items():
        out.append(Render(name, "people", name, (320, 320), 12, [Output(p, PORTRAIT) for p in paths],
                          {"paint_radius": 2}))
    for name in ITEMS:
        out.append(Render("item_" + name, "items", name, (256, 256), 16,
                          [Output(os.path.join(VAULT, f"item_{name}.jpg"), ITEM)], {"paint_radius": 1}))
    # The street is lit only by gas lamps through fog, which leaves the raw render full of sparkle: the
    # finish's median takes it out before the denoiser
    lamp = Render("lamp_street", "samples", "lamp_street", raw_scene, 12,
                  finish={"despeckle": 5, "denoise_strength": 12})
    for root in (SERVER, SERVER_V2):
        wager = os.path.join(root, "lamplighters_wager")
        lamp.outputs += [Output(os.path.join(wager, "chapter_01", "lamp_street.jpg"), SCENE),
                         Output(os.path.join(wager, "cover.jpg"), COVER, (0.45, 0.5)),
                         Output(os.path.join(wager, "chapter_01", "cover.jpg"), COVER, (0.6, 0.5))]
    out.append(lamp)
    ferry = os.path.join(SERVER, "fogbound_ferry")
    out.append(Render("ferry_crossing", "samples", "ferry_crossing", raw_scene, 12,
                      [Output(os.path.join(ferry, "chapter_01", "ferry_crossing.jpg"), SCENE),
                       Output(os.path.join(ferry, "cover.jpg"), COVER, (0.45, 0.5)),
                       Output(os.path.join(ferry, "chapter_01", "cover.jpg"), COVER, (0.6, 0.5))]))
    return out


def blender_command(render, raw_path, size, samples):
    return ["nice", "-n", "19", "blender", "-b", "--factory-startup", "-noaudio", "-t", "1",
            "-P", os.path.join(HERE, "render_job.py"), "--",
            render.module, render.function, str(size[0]), str(size[1]), str(samples), str(seed_of(render.name)),
            raw_path]


def run_render(render, preview, quick=False):
    raw_dir = os.path.join(CACHE, "preview-raw" if preview else "raw")
    os.makedirs(raw_dir, exist_ok=True)
    raw_path = os.path.join(raw_dir, render.name + ".png")
    size = (render.raw[0] // 2, render.raw[1] // 2) if preview else render.raw
    samples = max(6, render.samples // 3) if preview else render.samples
    env = dict(os.environ)
    if quick:
        size, samples = (size[0] * 2 // 3, size[1] * 2 // 3), 8
        env["TAVRUNE_ART_QUICK"] = "1"
    started = time.time()
    proc = subprocess.run(blender_command(render, raw_path, size, samples), capture_output=True, text=True, env=env)
    if proc.returncode != 0 or not os.path.exists(raw_path):
        tail = "\n".join((proc.stdout + proc.stderr).splitlines()[-25:])
        raise RuntimeError(f"{render.name}: Blender failed\n{tail}")
    cpu = 0.0
    for line in proc.stdout.splitlines():
        if line.startswith("rendered ") and "processor time" in line:
            cpu = float(line.split(" in ")[-1].split(" s ")[0])
    return raw_path, time.time() - started, cpu


def finish_outputs(render, raw_path, preview):
    import finish  # OpenCV is needed only from here on
    raw = finish.read_raw(raw_path)
    written = []
    for out in render.outputs:
        if preview:
            path = os.path.join(CACHE, "preview", os.path.relpath(out.path, ROOT).replace(os.sep, "__"))
            size = (out.size[0] * 3 // 4, out.size[1] * 3 // 4)
        else:
            path = out.path
            size = out.size
        os.makedirs(os.path.dirname(path), exist_ok=True)
        key = (out.size, out.centre)
        img = finish.finish(raw, size, render.name, crop_centre=out.centre, **render.finish)
        finish.save_jpeg(img, path, QUALITY)
        written.append((path, key))
    return written


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("names", nargs="*", help="only these renders (see --list)")
    parser.add_argument("--list", action="store_true", help="list the renders and the files each one makes")
    parser.add_argument("--preview", action="store_true", help="half size, few samples, into build/art/preview")
    parser.add_argument("--quick", action="store_true", help="a tiny render without fog, to check the composition")
    parser.add_argument("--finish-only", action="store_true", help="finish the cached raw renders again")
    parser.add_argument("-j", "--jobs", type=int, default=1, help="renders at once (each uses one thread)")
    args = parser.parse_args(argv)
    sys.path.insert(0, HERE)
    todo = renders()
    if args.names:
        unknown = set(args.names) - {r.name for r in todo}
        if unknown:
            parser.error("no render named " + ", ".join(sorted(unknown)))
        todo = [r for r in todo if r.name in args.names]
    if args.list:
        for r in todo:
            print(r.name + ": " + ", ".join(os.path.relpath(o.path, ROOT) for o in r.outputs))
        return 0
    if not args.finish_only and shutil.which("blender") is None:
        print("Blender is missing: run tools/art/setup first", file=sys.stderr)
        return 1
    started = time.time()
    # The finish (OpenCV) runs in this process: keep it at the renders' low priority too.
    os.nice(19)

    def one(r):
        if args.finish_only:
            raw_path = os.path.join(CACHE, "preview-raw" if args.preview else "raw", r.name + ".png")
            took, cpu = 0.0, 0.0
        else:
            raw_path, took, cpu = run_render(r, args.preview or args.quick, args.quick)
        finish_outputs(r, raw_path, args.preview or args.quick)
        return r, took, cpu

    failed = 0
    total_cpu = 0.0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(one, r) for r in todo]
        for fut in concurrent.futures.as_completed(futures):
            try:
                r, took, cpu = fut.result()
                total_cpu += cpu
                sizes = ", ".join(f"{os.path.relpath(o.path, ROOT)} {os.path.getsize(o.path) // 1024} KB"
                                  for o in r.outputs if not args.preview and os.path.exists(o.path))
                print(f"{r.name}: {took:.0f} s ({cpu:.0f} s of processor time)  {sizes}", flush=True)
            except Exception as error:  # report every failed render, then fail the run
                failed += 1
                print(error, file=sys.stderr, flush=True)
    print(f"{len(todo) - failed} renders in {time.time() - started:.0f} s, {total_cpu:.0f} s of processor time "
          "in Blender", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
