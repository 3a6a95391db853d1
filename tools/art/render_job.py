"""Blender entry point: builds one picture's scene and renders it to a 16-bit PNG.

    blender -b --factory-startup -noaudio -t 1 -P render_job.py -- MODULE FUNCTION WIDTH HEIGHT SAMPLES SEED OUT

The scene function comes from one of the scene modules beside this file (vault, people, items,
samples) and builds everything with the helpers in kit.py.
"""

import importlib
import os
import sys
import time

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import kit  # noqa: E402


def main():
    args = sys.argv[sys.argv.index("--") + 1:]
    module, function, width, height, samples, seed, out = args
    started = time.process_time()
    kit.new_scene(int(width), int(height), int(samples), int(seed))
    getattr(importlib.import_module(module), function)()
    scene = bpy.context.scene
    scene.render.filepath = out
    bpy.ops.render.render(write_still=True)
    print(f"rendered {function} {width}x{height} in {time.process_time() - started:.1f} s of processor time",
          flush=True)


main()
