"""The item pictures: each thing alone on wet dark stone, in lantern light with a cold rim from behind."""

from __future__ import annotations

import math

import kit
from kit import rnd

LANTERN = "#ffb04a"


def stage(target=(0, 0, 0.12), distance=0.75, height=0.45, key=60.0, rim=30.0):
    """The table every item lies on, the light on it and the camera looking down at it."""
    kit.box((0, 0, -0.05), (3, 3, 0.1), kit.stone("#2a302c", "#0c0f0d", 4.0, 0.35, 0.4, wet=0.8))
    kit.box((0, 0.9, 0.6), (3, 0.1, 1.4), kit.stone("#1e2624", "#070909", 3.0, 0.7, 0.4, blocks=0.25))
    kit.set_sky("#0a1418", 0.3)
    kit.point((-0.5, -0.45, 0.55), LANTERN, key, 0.06)
    # the rim light stays in the wet stone's highlights but out of the picture's corner
    kit.area((0.45, 0.55, 0.6), target, "#7fd0c8", rim, 0.4).visible_camera = False
    tx, ty, tz = target
    kit.camera((tx + 0.08, ty - distance, tz + height), target, lens=50, fill=3.0)


def storm_lantern():
    """A brass lantern with a hooded flame and a thick glass chimney."""
    stage((0, 0, 0.17), 0.85, 0.25, key=20)
    brass = kit.metal("#b08a40", 0.3, patina=0.25)
    kit.cylinder((0, 0, 0.02), 0.085, 0.04, brass, segments=24)
    kit.lathe([(0.065, 0.04), (0.07, 0.1), (0.07, 0.2), (0.062, 0.26)], (0, 0, 0), kit.glass("#ffe8c0", 0.03),
              segments=24)
    for k in range(4):
        a = math.pi / 2 * k + 0.4
        kit.cylinder((0.075 * math.cos(a), 0.075 * math.sin(a), 0.15), 0.006, 0.24, brass, segments=6)
    kit.lathe([(0.08, 0.26), (0.085, 0.27), (0.05, 0.31), (0.02, 0.33), (0.001, 0.335)], (0, 0, 0), brass,
              segments=24)
    kit.torus((0, 0, 0.37), 0.04, 0.005, brass, rotation=(90, 0, 0), major_seg=20, minor_seg=5, arc=200)
    kit.sphere((0, 0, 0.12), 0.018, kit.emission("#ffc060", 30.0), segments=10, scale=(1, 1, 1.8))
    kit.point((0, 0, 0.13), "#ffb050", 6, 0.02)


def knotted_rope():
    """Forty feet of tarred hemp coiled, knotted every arm's length."""
    stage()
    rope = kit.matte("#4a3a22", 0.7, 0.3, bump=0.5, scale=120)
    for k in range(6):
        kit.torus((0.01 * k, 0.005 * k, 0.025 + k * 0.018), 0.16 - 0.004 * k, 0.014, rope, rotation=(rnd(-4, 4), rnd(-4, 4), 0),
                  major_seg=40, minor_seg=8)
    for k in range(5):
        a = k * 1.25
        kit.sphere((0.16 * math.cos(a), 0.16 * math.sin(a), 0.1 + rnd(-0.02, 0.02)), 0.026, rope, segments=10)
    kit.cylinder((0.24, -0.12, 0.02), 0.014, 0.25, rope, rotation=(90, 0, 50), segments=8)


def diver_chalk():
    """Three sticks of waxed chalk on a scrap of oilcloth."""
    stage()
    kit.box((0, 0, 0.003), (0.34, 0.26, 0.006), kit.cloth("#3a3020", 0.6, 60, 0.3, 0.6), rotation=(0, 0, 12))
    chalk = kit.matte("#d8d4c4", 0.55, 0.4, bump=0.3, scale=80)
    for k, (x, y, r) in enumerate(((-0.07, 0.0, 20), (0.02, 0.03, 5), (0.08, -0.04, -30))):
        kit.cylinder((x, y, 0.022), 0.016, 0.2 - 0.03 * k, chalk, rotation=(90, 0, r), segments=10)
    kit.box((0.02, -0.08, 0.004), (0.12, 0.006, 0.002), kit.matte("#e8e4d8", 0.6), rotation=(0, 0, -14))


def kelp_tonic():
    """A stoppered flask of bitter green tonic."""
    stage((0, 0, 0.12), 0.75, 0.2)
    kit.lathe([(0.001, 0.0), (0.07, 0.004), (0.085, 0.05), (0.08, 0.12), (0.03, 0.17), (0.022, 0.2), (0.024, 0.22)],
              (0, 0, 0), kit.glass("#2a8a40", 0.15, 0.08), segments=32)
    kit.lathe([(0.001, 0.0), (0.075, 0.006), (0.078, 0.05), (0.07, 0.1), (0.001, 0.1)], (0, 0, 0.005),
              kit.matte("#1a4a1a", 0.2, 0.5), segments=32)
    kit.cylinder((0, 0, 0.225), 0.02, 0.04, kit.matte("#6a4a2a", 0.8), segments=12, radius2=0.024)
    kit.box((0.0, -0.082, 0.08), (0.07, 0.005, 0.05), kit.matte("#c8b890", 0.6), rotation=(0, 0, 0))
    kit.point((0.15, 0.2, 0.15), "#60ff80", 1.5, 0.05)


def iron_pry():
    """A wardens' pry-bar, pitted with rust but still straight: a hooked claw at one end, a flat
    wedge at the other."""
    stage((0, 0, 0.02), 0.62, 0.42)
    iron = kit.metal("#262422", 0.5, rust=1.1, scale=9.0)
    kit.cylinder((0, 0, 0.016), 0.013, 0.42, iron, rotation=(90, 0, 55), segments=8)
    # the wedge
    kit.box((0.185, 0.13, 0.016), (0.07, 0.028, 0.008), iron, rotation=(0, 0, 55))
    # the claw: a hook bent up and back, split at its tip
    kit.torus((-0.19, -0.115, 0.045), 0.035, 0.012, iron, rotation=(90, 0, 55), major_seg=16, minor_seg=6, arc=200)
    for d in (-0.006, 0.006):
        kit.box((-0.2 + d, -0.095 + d, 0.085), (0.012, 0.02, 0.03), iron, rotation=(0, 0, 55))


def warden_sigil():
    """A disc of blackened silver stamped with a closed eye above three waves."""
    stage((0, 0, 0.02), 0.55, 0.42)
    silver = kit.metal("#6a6a70", 0.3)
    kit.cylinder((0, 0, 0.012), 0.13, 0.02, silver, segments=48)
    kit.torus((0, 0, 0.022), 0.125, 0.008, silver, major_seg=48, minor_seg=6)
    parts = kit.eye_sigil((0, 0.0, 0.03), 0.16, kit.metal("#a8a8b0", 0.25), facing="Y")
    for p in parts:
        loc = p.location.copy()
        p.location = (loc.x, loc.z - 0.03, 0.026)
        p.rotation_euler.rotate_axis("X", math.radians(-90))


def salt_candle():
    """A grey candle rolled in coarse sea salt, its flame faintly blue."""
    stage((0, 0, 0.12), 0.7, 0.15, key=25)
    kit.cylinder((0, 0, 0.005), 0.08, 0.01, kit.metal("#6a5a3a", 0.4, patina=0.3), segments=24)
    kit.cylinder((0, 0, 0.1), 0.035, 0.18, kit.matte("#8a8a84", 0.8, 0.3, bump=0.9, scale=200), segments=20)
    kit.cylinder((0, 0, 0.195), 0.002, 0.012, kit.matte("#101010"), segments=5)
    kit.sphere((0, 0, 0.215), 0.01, kit.emission("#80b0ff", 25.0), segments=10, scale=(1, 1, 2.0))
    kit.point((0, 0, 0.22), "#9ac0ff", 3, 0.01)


def cartographers_chart():
    """A roll of waxed paper, half open: the sluice gallery in blue ink, a red line of stepping stones."""
    stage((0, 0, 0.02), 0.6, 0.45)

    def paper():
        b = kit.Nodes("chart")
        p = b.pos()
        sep = b.n("ShaderNodeSeparateXYZ")
        b.link(p, sep.inputs[0])
        n = b.noise(12.0, 4.0, 0.5, p)
        base = b.ramp(n.outputs["Fac"], [(0.3, "#a89a70"), (0.7, "#c8b88a")]).outputs[0]
        lines = b.n("ShaderNodeTexWave", {"Scale": 8.0, "Distortion": 2.0}, wave_type="BANDS")
        b.link(p, lines.inputs["Vector"])
        ink = b.math("GREATER_THAN", lines.outputs["Fac"], 0.94)
        base = b.mix(ink, base, "#2a3a6a")
        red = b.math("LESS_THAN", b.math("ABSOLUTE", b.math("SUBTRACT", sep.outputs["Y"], b.math("MULTIPLY",
                                                                                               sep.outputs["X"], 0.4))),
                     0.006)
        base = b.mix(red, base, "#8a1a10")
        return b.finish(b.principled(base=base, rough=0.45, spec=0.4))
    mat = kit.cached(("chart",), paper)
    kit.box((0.02, 0.0, 0.003), (0.36, 0.26, 0.004), mat, rotation=(0, 0, 8))
    kit.cylinder((-0.17, 0.02, 0.03), 0.03, 0.3, mat, rotation=(90, 0, 8), segments=20)
    kit.cylinder((-0.17, 0.02, 0.03), 0.012, 0.3, kit.matte("#2a1a10"), rotation=(90, 0, 8), segments=10)


def sounding_lens():
    """A ring of bronze holding a disc of green glass."""
    stage((0, 0, 0.04), 0.6, 0.35)
    bronze = kit.metal("#8a6a34", 0.3, patina=0.5)
    kit.torus((0, 0, 0.03), 0.1, 0.014, bronze, rotation=(20, 0, 0), major_seg=40, minor_seg=8)
    kit.cylinder((0, 0, 0.03), 0.098, 0.01, kit.glass("#40ff90", 0.4, 0.05), rotation=(20, 0, 0), segments=40)
    kit.cylinder((0.12, 0, 0.012), 0.012, 0.12, bronze, rotation=(0, 90, 0), segments=10)
    kit.spot((0, 0.1, 0.4), (0, 0, 0), "#ffe0a0", 6, 25, 0.5)


def reckoners_ledger():
    """A heavy ledger bound in sharkskin, in a casing of yellow wax, with a green stamp."""
    stage((0, 0, 0.05), 0.65, 0.4)
    kit.box((0, 0, 0.05), (0.3, 0.4, 0.09), kit.matte("#5a5a50", 0.6, 0.3, bump=0.6, scale=90), bevel=0.01)
    kit.box((0.005, 0, 0.05), (0.28, 0.38, 0.07), kit.matte("#c8b890", 0.7))
    kit.box((-0.14, 0, 0.05), (0.03, 0.41, 0.095), kit.matte("#4a4a44", 0.5, 0.3, bump=0.6, scale=90), bevel=0.01)
    kit.box((0.03, 0.0, 0.1), (0.2, 0.3, 0.012), kit.matte("#c8a040", 0.25, 0.5), rotation=(0, 0, 6))
    kit.cylinder((0.06, -0.06, 0.1), 0.03, 0.012, kit.matte("#2a6a3a", 0.3, 0.5), segments=20)


def pearl_of_breath():
    """A pale pearl on a scrap of blue silk, faintly glowing."""
    stage((0, 0, 0.03), 0.55, 0.25)
    kit.box((0, 0, 0.003), (0.22, 0.2, 0.005), kit.cloth("#2a3a6a", 0.5, 80, 0.8, 0.2), rotation=(0, 0, 20))
    b = kit.Nodes("pearl")
    pearl = b.finish(b.principled(base="#e8e4e0", rough=0.15, coat=1.0, sss=0.3, emit="#a0e0ff", emit_strength=0.2))
    kit.sphere((0, 0, 0.035), 0.03, pearl, segments=32)


def orrery_pin():
    """A bronze pin as long as a finger, its head a tiny silver moon in its last quarter."""
    stage((-0.01, -0.02, 0.015), 0.26, 0.16)
    bronze = kit.metal("#8a6a34", 0.3, patina=0.3)
    kit.cylinder((0, 0, 0.012), 0.006, 0.12, bronze, rotation=(90, 0, 30), segments=10, radius2=0.002)
    kit.sphere((-0.033, -0.057, 0.018), 0.016, kit.metal("#d8dce0", 0.2), segments=20)
    kit.sphere((-0.028, -0.062, 0.022), 0.014, kit.matte("#101010", 0.4), segments=16)
    kit.box((0.02, 0.035, 0.013), (0.004, 0.05, 0.002), kit.matte("#3a2a14"), rotation=(0, 0, 30))


def tide_heart():
    """A sphere of sea-green crystal as large as two fists, something slow and bright moving inside."""
    stage((0, 0, 0.1), 0.7, 0.2, key=15)
    kit.sphere((0, 0, 0.1), 0.09, kit.glass("#40ffc0", 0.25, 0.03), segments=40)
    kit.sphere((0, 0, 0.1), 0.035, kit.emission("#c0fff0", 5.0), segments=16, scale=(1.4, 1, 0.8))
    kit.point((0, 0, 0.1), "#60ffd0", 8, 0.05)
    kit.cylinder((0, 0, 0.01), 0.06, 0.02, kit.stone("#141616", "#050606", 4.0, 0.3, 0.3), segments=8)
