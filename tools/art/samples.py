"""The sample campaigns' pictures (the development server's "Lamplighter's Wager" and "Fogbound Ferry"),
in the same light and finish as The Sunken Vault."""

from __future__ import annotations

import math

import kit
import people
from kit import rnd

LAMP = "#ffc06a"


def gas_lamp(x, y, lit, iron):
    kit.cylinder((x, y, 1.8), 0.06, 3.6, iron, segments=10)
    kit.cylinder((x, y, 0.15), 0.14, 0.3, iron, segments=12)
    # the lamp's glass sits on the post, its iron cap above it
    kit.lathe([(0.16, 0), (0.05, 0.15), (0.001, 0.2)], (x, y, 3.95), iron, segments=12)
    if lit:
        kit.sphere((x, y, 3.8), 0.1, kit.emission("#ffd890", 18.0), segments=12)
        kit.point((x, y, 3.75), LAMP, 160, 0.1, fog=True)
    else:
        kit.sphere((x, y, 3.8), 0.1, kit.glass("#404850", 0.0, 0.1), segments=12)


def plaster(colour, dark, rough=0.85):
    """Old lime plaster on a house front: broad faded and patched areas, damp streaks run down from the
    eaves, rising damp above the street, and only a faint grain in its bump. Calm at the scale of a
    house, so a few samples in fog give smooth paint and not a mosaic of noise."""
    key = ("plaster", colour, dark, rough)

    def build():
        b = kit.Nodes("plaster")
        p = b.pos()
        patches = b.noise(0.45, 3.0, 0.45, p)
        base = b.ramp(patches.outputs["Fac"], [(0.3, dark), (0.7, colour)]).outputs[0]
        # streaks: noise stretched along Z, darkening in soft vertical runs
        stretch = b.n("ShaderNodeVectorMath", operation="MULTIPLY")
        b.link(p, stretch.inputs[0])
        stretch.inputs[1].default_value = (2.5, 2.5, 0.25)
        streak = b.noise(1.0, 2.0, 0.5, stretch.outputs[0])
        runs = b.math("MULTIPLY", b.math("SUBTRACT", streak.outputs["Fac"], 0.5, True), 1.2, True)
        base = b.mix(runs, base, dark)
        # rising damp: the lowest metre darker, its edge ragged
        sep = b.n("ShaderNodeSeparateXYZ")
        b.link(p, sep.inputs[0])
        edge = b.math("ADD", sep.outputs["Z"], b.math("MULTIPLY", b.noise(2.0, 2.0, 0.5, p).outputs["Fac"], 0.4))
        damp = b.math("SUBTRACT", 1.0, b.math("DIVIDE", b.math("SUBTRACT", edge, 0.6), 0.8), True)
        base = b.mix(b.math("MULTIPLY", damp, 0.5), base, "#0a0908")
        grain = b.noise(14.0, 3.0, 0.5, p)
        return b.finish(b.principled(base=base, rough=rough, spec=0.3, normal=b.bump(grain.outputs["Fac"], 0.06, 0.02)))

    return kit.cached(key, build)


def lamp_street():
    """Tallow Street in fog at dusk: gas lamps along wet cobbles, house fronts, the old lamplighter leaning on
    his pole under the first lamp, lit and hissing; the last lamp dark far down the street."""
    kit.gradient_sky("#3a4250", "#0a0e16", 0.6)
    kit.fog(0.07, "#8a90a0", 0.45, centre=(0, 20, 5), size=(16, 50, 12))
    cobble = kit.stone("#3a3a3a", "#0e0e10", 5.0, 0.25, 0.6, wet=1.0, blocks=0.25)
    kit.box((0, 20, -0.25), (16, 60, 0.5), cobble)
    iron = kit.metal("#1a1c1e", 0.5, rust=0.3)
    walls = [plaster("#423a33", "#221e1a"), plaster("#363840", "#1c1e24")]
    for side in (-1, 1):
        for k in range(9):
            y = -2 + k * 5.0
            h = rnd(6, 9)
            kit.box((side * 6.5, y, h / 2), (3, 4.8, h), walls[k % 2])
            for r in range(2):
                lit = rnd() < 0.25
                kit.box((side * 4.98, y + rnd(-1, 1), 2.2 + r * 2.6), (0.05, 0.8, 1.2),
                        kit.emission("#ffb060", 0.4) if lit else kit.matte("#0a0c10", 0.2, 0.6))
            kit.box((side * 4.8, y, h + 0.2), (0.6, 4.8, 0.4), walls[(k + 1) % 2])
        kit.box((side * 4.3, 20, 0.08), (0.6, 60, 0.16), kit.stone("#3a3a36", "#121210", 2.0, 0.5, 0.3, wet=0.8))
    for k in range(7):
        y = 2 + k * 6
        gas_lamp(-3.8 if k % 2 else 3.8, y, k < 6, iron)
    # Hesketh, leaning on his pole under the first lamp
    coat = kit.matte("#20242a", 0.6, 0.3, bump=0.2, scale=8)
    kit.lathe([(0.3, 0), (0.28, 0.6), (0.22, 1.2), (0.24, 1.4), (0.12, 1.5), (0.001, 1.52)], (3.1, 2.6, 0), coat,
              segments=20)
    root = people.head((3.1, 2.56, 1.66), kit.skin("#b08870", 0.5), scale=1.0, turn=-150, age=1.0, jaw=0.9)
    people.attach(root, [kit.cylinder((0, 0.0, 0.1), 0.14, 0.01, coat, segments=24),
                         kit.cylinder((0, 0.0, 0.15), 0.085, 0.1, coat, segments=20)])
    kit.cylinder((2.8, 2.3, 1.7), 0.02, 3.4, kit.matte("#3a2a1a", 0.6), rotation=(0, -8, 0), segments=8)
    kit.camera((0.6, -2.8, 1.6), (2.4, 8, 2.3), lens=24, fill=20)


def ferry_crossing():
    """The ferry at the foot of the landing stairs: a flat black boat with one lantern on a pole, the
    ferryman holding out his hand, fog thick enough to lean on over the river."""
    kit.gradient_sky("#3a4448", "#0a0e12", 0.7)
    kit.fog(0.08, "#8a9a9c", 0.4, centre=(0, 12, 4), size=(40, 40, 12))
    kit.plane((0, 20, 0.0), (80, 80), kit.water("#040808", 0.03, 0.2, scale=0.8))
    stone = kit.stone("#3a3a34", "#121210", 1.2, 0.5, 0.4, wet=0.9, waterline=0.6, tide_band=1.0)
    kit.stairs((-1.5, -6.0, 1.6), (0, 1), 8, -0.22, 0.4, 3.0, stone)
    kit.box((-4.5, -3, 0.8), (3.0, 10, 2.4), stone)
    # the boat
    hull = kit.matte("#0a0a0a", 0.5, 0.4, bump=0.2, scale=6)
    kit.box((1.2, 1.2, 0.15), (2.0, 6.0, 0.5), hull, bevel=0.15)
    kit.box((1.2, 1.2, 0.42), (1.8, 5.8, 0.05), kit.matte("#2a1e14", 0.7))
    kit.cylinder((0.4, -1.3, 1.6), 0.03, 2.4, kit.matte("#2a1e14", 0.7), segments=8)
    kit.sphere((0.4, -1.3, 2.85), 0.06, kit.emission("#ffc060", 20.0), segments=10)
    kit.point((0.4, -1.3, 2.85), LAMP, 70, 0.06, fog=True)
    # the ferryman, hand held out
    coat = kit.matte("#16181a", 0.7, 0.3)
    kit.lathe([(0.3, 0), (0.28, 0.6), (0.22, 1.2), (0.24, 1.4), (0.12, 1.5), (0.001, 1.52)], (1.4, 1.4, 0.45), coat,
              segments=20)
    root = people.head((1.4, 1.36, 2.11), kit.skin("#9a8070", 0.5), turn=200, age=1.0)
    people.attach(root, [kit.sphere((0, 0.03, 0.02), 0.13, coat, segments=16, scale=(1.0, 1.0, 1.1))])
    kit.cylinder((1.1, 0.9, 1.7), 0.045, 0.55, coat, rotation=(-70, 0, 30), segments=8)
    kit.cylinder((2.2, 2.0, 1.2), 0.03, 3.5, kit.matte("#2a1e14", 0.7), rotation=(20, 10, 0), segments=8)
    kit.camera((-1.2, -5.0, 2.2), (1.2, 2.0, 1.2), lens=26, fill=15)
