"""The scenes of The Sunken Vault, one function per picture.

Each function builds its room in the empty scene that render_job.py prepared (render size,
samples and seed are already set) and places the camera. The palette is shared: black-green
stone, weed and wet silt below the tide line, lantern light warm, the sea's light cold green,
daylight grey. What a node's text says is in the room is in the picture.
"""

from __future__ import annotations

import math

import bmesh

import kit
from kit import rnd

LANTERN = "#ffb04a"
SEA_GLOW = "#3fe0b0"
DAY = "#b8c8d0"


# ------------------------------------------------------------------ shared pieces

def mud(colour="#3a342c", puddles=0.5):
    """Wet harbour mud: matte where it has dried, a mirror in its puddles."""
    def build():
        b = kit.Nodes("mud")
        p = b.pos()
        big = b.noise(0.12, 3.0, 0.5, p)
        fine = b.noise(3.0, 6.0, 0.6, p)
        wet = b.math("GREATER_THAN", big.outputs["Fac"], 0.62 - puddles * 0.2)
        base = b.ramp(fine.outputs["Fac"], [(0.3, "#1a1714"), (0.7, colour)]).outputs[0]
        base = b.mix(b.math("MULTIPLY", wet, 0.8), base, "#0a0c0c")
        rough = b.math("SUBTRACT", 0.75, b.math("MULTIPLY", wet, 0.72))
        bump = b.bump(b.math("MULTIPLY", fine.outputs["Fac"], b.math("SUBTRACT", 1.0, wet)), 0.4, 0.05)
        return b.finish(b.principled(base=base, rough=rough, spec=0.5, normal=bump))
    return kit.cached(("mud", colour, puddles), build)


def floor(z, size, mat, centre=(0, 0)):
    return kit.box((centre[0], centre[1], z - 0.25), (size[0], size[1], 0.5), mat)


def flood(z, size, centre=(0, 0), **kw):
    return kit.plane((centre[0], centre[1], z), size, kit.water(**kw))


def room_walls(x0, x1, y0, y1, z0, z1, mat, skip=()):
    """Four walls of a box-shaped room (inside faces are what the camera sees)."""
    t = 0.6
    w, d, h = x1 - x0, y1 - y0, z1 - z0
    walls = {
        "back": ((x0 + w / 2, y1 + t / 2, z0 + h / 2), (w + 2 * t, t, h)),
        "front": ((x0 + w / 2, y0 - t / 2, z0 + h / 2), (w + 2 * t, t, h)),
        "left": ((x0 - t / 2, y0 + d / 2, z0 + h / 2), (t, d, h)),
        "right": ((x1 + t / 2, y0 + d / 2, z0 + h / 2), (t, d, h)),
    }
    out = {}
    for k, (loc, size) in walls.items():
        if k not in skip:
            out[k] = kit.box(loc, size, mat)
    return out


def mast(base, height, lean=(0, 0), yards=2, mat=None, broken=False):
    mat = mat or kit.matte("#17130f", 0.8)
    x, y, z = base
    rot = (lean[0], lean[1], 0)
    kit.cylinder((x, y, z + height / 2), 0.18, height, mat, rotation=rot, segments=8, radius2=0.1)
    for i in range(yards):
        h = height * (0.55 + 0.3 * i / max(1, yards - 1)) if not broken or i == 0 else None
        if h is None:
            continue
        dx = math.sin(math.radians(lean[1])) * h
        dy = -math.sin(math.radians(lean[0])) * h
        length = height * (0.45 - 0.12 * i)
        kit.cylinder((x + dx, y + dy, z + h), 0.08, length, mat, rotation=(0, 90 + rnd(-12, 12), rnd(-30, 30)),
                     segments=6)


def weed_strands(x0, x1, y, z_top, count, length=(0.2, 0.6), mat=None, axis="X"):
    """Hanging weed: thin tapering strands along an edge."""
    mat = mat or kit.matte("#27331a", 0.45, 0.5)
    for _ in range(count):
        u = rnd(x0, x1)
        ln = rnd(*length)
        loc = (u, y + rnd(-0.03, 0.03), z_top - ln / 2) if axis == "X" else (y + rnd(-0.03, 0.03), u, z_top - ln / 2)
        kit.cylinder(loc, rnd(0.01, 0.025), ln, mat, segments=5, radius2=0.003,
                     rotation=(rnd(-6, 6), rnd(-6, 6), 0))


def vault_flank(centre, width, height, mat, depth=12.0, arches=5, roof=True, skip_arch=None):
    """The black outer wall of the vault: a massive front with buttresses and blind arches, a parapet,
    and (with `roof`) a stepped roof behind it. `skip_arch` leaves one blind arch out (where a gate
    with an arch of its own is built)."""
    cx, cy, cz = centre
    kit.box((cx, cy + depth / 2, cz + height / 2), (width, depth, height), mat)
    step = width / arches
    for i in range(arches + 1):
        x = cx - width / 2 + i * step
        kit.box((x, cy - 0.6, cz + height * 0.45), (1.2, 1.4, height * 0.9), mat)
    for i in range(arches):
        if i == skip_arch:
            continue
        x = cx - width / 2 + (i + 0.5) * step
        kit.arch_ring((x, cy - 0.15, cz + height * 0.45), step * 0.55, 0.5, 0.5, mat, stones=9)
    # a parapet and a stepped roof
    kit.box((cx, cy + 0.2, cz + height + 0.4), (width + 1.0, 1.0, 0.8), mat)
    if roof:
        kit.box((cx, cy + depth * 0.4, cz + height + 1.2), (width * 0.6, depth * 0.5, 2.4), mat)


# ------------------------------------------------------------------ chapter one

# The ebb stair's cut: its head at the plain (z 0), its foot on a landing before the vault's flank.
STAIR_STEPS = 18
STAIR_RISE = 0.2
STAIR_RUN = 0.5
FLANK_Y = 13.0
FOOT_Z = -STAIR_STEPS * STAIR_RISE


def ebb_stair(gate=False):
    """The stair of green stone down a cut in the mud, the vault's black flank below, masts in the mist.
    With `gate` the flank's blind arch at the foot is left out: the cover builds the gate there."""
    # a low sun ahead, behind the mist: treads lit, risers in shadow, so every step reads
    # a low sun behind the viewer, straight down the cut: risers lit, treads darker, so every step reads
    # and the cut's walls throw no shadow across the flight
    kit.gradient_sky("#8a9392", "#30373e", 1.0, glow="#c8bca4", glow_dir=(0.3, 1.0, 0.15), glow_power=4.0)
    kit.haze("#7e8684", 6.0, 170.0, 1.0)
    kit.sun((0.04, -1.0, 0.62), "#ffe6c4", 3.4, 4.0)
    step_mat = kit.stone("#5e7454", "#232c20", 1.4, 0.7, 0.45, wet=0.25, moss=0.4)
    plain = mud("#34322d", 0.5)
    foot = FOOT_Z
    # the grey plain, slumping gently toward the vault, and the cut through it
    kit.box((0, 120, -0.5), (500, 160, 1.0), plain)
    kit.box((-22.1, 15, -0.5), (40, 40, 1.0), plain)
    kit.box((22.1, 15, -0.5), (40, 40, 1.0), plain)
    kit.box((0, 10.5, foot - 0.5), (4.2, 6.0, 1.0), plain)
    # the cut's walls: old stone facing, weeded below the line the sea left
    facing = kit.stone("#3a3a30", "#171712", 1.0, 0.6, 0.5, wet=0.7, waterline=-1.2, weed="#33401f", tide_band=2.5,
                       moss=0.6, blocks=0.7)
    for sx in (-1, 1):
        kit.box((sx * 2.1, 6.0, foot / 2 - 0.5), (0.4, 14.0, -foot + 1.0), facing)
        kit.box((sx * 2.1, 6.0, 0.05), (0.6, 14.0, 0.1), facing)
    # the flight: green stone steps, weed hanging from every nosing like wet hair
    kit.stairs((0, -1.0, 0.0), (0, 1), STAIR_STEPS, -STAIR_RISE, STAIR_RUN, 3.8, step_mat)
    # (short and sparse enough that the risers' stone still shows: long weed on every riser turns
    # the far flight, which shows the camera its risers, into one dark band)
    weed = kit.matte("#3a4c22", 0.35, 0.5)
    for i in range(STAIR_STEPS):
        y = -1.0 + STAIR_RUN * i
        weed_strands(-1.8, 1.8, y - 0.01, -STAIR_RISE * i, 9, (0.06, 0.18), weed)
    # a pool still lying at the foot against the vault
    kit.plane((0, 11.0, foot + 0.12), (4.0, 5.0), kit.water("#070b0b", 0.03, 0.06))
    # the vault, shouldering up out of the silt at the foot of the cut
    dark = kit.stone("#23272a", "#090b0c", 0.8, 0.55, 0.5, wet=0.6, blocks=0.8, waterline=-1.0, tide_band=5.0)
    vault_flank((0.8, FLANK_Y, foot - 1.0), 26, 5.5, dark, roof=False, skip_arch=2 if gate else None)
    # masts of old wrecks out on the plain, some near the line of the cut so the square crop keeps them
    spots = [(-9, 42), (7, 48), (-22, 60), (18, 66), (-4, 80), (30, 95), (-34, 88), (12, 110), (-15, 130), (4, 150)]
    for k, (x, y) in enumerate(spots):
        mast((x + rnd(-2, 2), y, -1.0), rnd(11, 18), (rnd(-14, 14), rnd(-20, 20)), yards=RNG_YARDS(k),
             broken=k % 3 == 0, mat=kit.matte("#0e0c0a", 0.8))
    for _ in range(30):
        kit.rock((rnd(-60, 60), rnd(20, 120), 0.0), (rnd(0.5, 2.5), rnd(0.5, 2.5), rnd(0.2, 0.7)),
                 kit.matte("#211d18", 0.5))
    # from above the head of the flight, looking down it (a flight steeper than the line of sight hides
    # its lower half behind its brink); the frame shifted down so the horizon and the masts stay in
    cam = kit.camera((0.3, -1.8, 3.0), (0.2, 10.0, 0.49), lens=20, fill=15)
    cam.data.shift_y = -0.04


def RNG_YARDS(k):
    return 1 + k % 3


def barnacled_gate():
    """The great doors: a wall of shell and rust, the carved eyes, the pale ward ring crawling over them."""
    kit.gradient_sky("#6f7c80", "#20262c", 0.6)
    kit.haze("#4a5656", 2.0, 40.0, 0.6)
    wall = kit.stone("#2c302c", "#0e100e", 0.9, 0.6, 0.5, wet=0.6, blocks=0.9, waterline=1.6, tide_band=2.5)
    shell = kit.stone("#6a6458", "#23211c", 6.0, 0.8, 0.9, wet=0.3)
    rust = kit.metal("#3a2418", 0.7, rust=0.9, scale=3.0)
    floor(0, (30, 30), kit.stone("#3a3a33", "#151512", 1.2, 0.5, 0.4, wet=0.8, blocks=1.1), centre=(0, 2))
    flood(0.03, (30, 12), centre=(0, -4), colour="#050808", rough=0.04, ripple=0.05)
    # the facade and the arch
    kit.box((-6.0, 6.6, 4.5), (7.0, 1.2, 9.0), wall)
    kit.box((6.0, 6.6, 4.5), (7.0, 1.2, 9.0), wall)
    kit.box((0, 6.6, 8.6), (5.0, 1.2, 2.0), wall)
    kit.arch_ring((0, 6.0, 4.6), 5.0, 0.7, 1.4, wall, stones=15)
    for sx in (-1, 1):
        kit.column((sx * 3.4, 5.6, 0), 0.45, 7.6, wall)
    # the doors themselves, barnacled and rusted
    for sx in (-1, 1):
        kit.box((sx * 1.24, 6.9, 3.3), (2.44, 0.3, 6.6), rust)
        for k in range(6):
            kit.box((sx * 1.24, 6.72, 0.6 + k * 1.1), (2.3, 0.08, 0.12), rust)
    # barnacles: little cones crowding the lower half of the doors
    for _ in range(420):
        x = rnd(-2.4, 2.4)
        z = rnd(0.0, 4.2) ** 1.0
        if rnd() < z / 5.0:
            continue
        r = rnd(0.03, 0.09)
        kit.cylinder((x, 6.74, z), r, r * 1.3, shell, rotation=(90, 0, 0), segments=7, radius2=r * 0.35)
    # the carved eyes in rows, like figures in a ledger
    for row in range(3):
        for col in range(2):
            kit.eye_sigil((-1.2 + col * 2.4, 6.72, 4.0 + row * 0.9), 0.55, kit.metal("#4a3a28", 0.6, rust=0.5))
    # the ward: a pale ring of light passing over the carving
    kit.torus((0, 6.45, 4.2), 2.25, 0.01, kit.emission("#cfe8ff", 2.0), rotation=(90, 0, 0), major_seg=64,
              arc=250)
    kit.torus((0, 6.4, 4.2), 2.27, 0.06, kit.ghost("#a8d0ff", 0.12), rotation=(90, 0, 0), major_seg=64,
              minor_seg=8, arc=250)
    kit.point((0, 5.6, 4.2), "#b8d8ff", 150, 1.2)
    kit.area((0, -6, 12), (0, 6, 2), DAY, 900, 8)
    kit.point((0.9, -1.0, 1.4), LANTERN, 120, 0.1)
    kit.camera((0.7, -3.2, 1.7), (0, 6.7, 3.1), lens=24)


def fallen_colonnade():
    """A causeway of broken stone over a trench of black water; three fallen columns leave a gap
    before a dark wound in the vault's wall."""
    # an overcast held dark, so that the open sky does not outshine the story's text beside it
    kit.gradient_sky("#4c5558", "#161a1f", 0.32, glow="#8a8070", glow_dir=(-0.6, 1, 0.15))
    kit.haze("#3a4242", 4.0, 70.0, 0.7)
    kit.sun((-0.5, -0.8, 0.4), "#f0dcc0", 3.2, 5.0)
    stone = kit.stone("#4a4a42", "#1a1a16", 1.1, 0.7, 0.5, wet=0.6, waterline=-0.6, tide_band=1.0, moss=0.4)
    wall = kit.stone("#23272a", "#0b0d0e", 0.8, 0.55, 0.5, wet=0.6, blocks=0.9, waterline=-0.2, tide_band=3.0)
    # the trench of black water, the causeway along its left
    kit.plane((0, 12, -1.6), (40, 60), kit.water("#030606", 0.03, 0.08))
    kit.box((-3.2, 1, -1.0), (2.6, 24, 2.0), stone)
    kit.box((-3.2, 28, -1.0), (2.6, 18, 2.0), stone)
    kit.box((3.6, 12, -1.0), (1.6, 40, 2.0), stone)
    # the vault's wall on the right, with the breach
    kit.box((7.0, 16, 4.0), (2.0, 30, 12.0), wall)
    kit.box((5.95, 15.5, 1.4), (0.2, 2.2, 2.6), kit.matte("#000000", 1.0))
    kit.rubble((5.0, 15.5, 0.0), 1.2, 16, wall, (0.15, 0.4))
    # grey daylight on the wall's face, so that the breach reads as a black wound in it
    kit.area((1.0, 13.0, 5.0), (6.0, 15.5, 1.5), "#c8d0d4", 400, 5.0, seen=False)
    # standing columns of the colonnade, near and far
    for i, y in enumerate((2, 6, 10, 22, 26, 30)):
        kit.column((-4.3, y, 0.0), 0.38, 5.6, stone)
        if i not in (1, 2):
            kit.column((2.9, y, 0.0), 0.38, 5.6, stone)
    # the roof beams that still stand
    kit.box((-4.3, 4, 5.8), (1.0, 10, 0.6), stone)
    kit.box((-4.3, 28, 5.8), (1.0, 10, 0.6), stone)
    # the causeway's broken middle, and three columns lying across the trench
    kit.rubble((-2.8, 15, 0.0), 1.6, 20, stone, (0.15, 0.45))
    for k, (x, y, rz) in enumerate(((0.2, 14.0, 78), (0.4, 16.2, 96), (-0.2, 18.4, 84))):
        col = kit.cylinder((x, y, -1.3 + 0.25 * (k == 1)), 0.42, 6.4, stone, rotation=(0, 90, rz), segments=20)
        weed_strands(x - 2.4, x + 2.4, y, -1.3 - 0.3 + 0.25 * (k == 1), 26, (0.1, 0.4))
    # aimed between the gap and the breach, so that the square the wide layout keeps holds both
    kit.camera((-3.0, 3.0, 1.8), (2.8, 17, -0.2), lens=26)


def booth(x, y, z, mat, lit=False, facing=1, shutter=None):
    """A brass toll-booth: a cabinet with a window and a sill, shut or lit from within.

    `facing` is +1 when the window looks toward +X, -1 toward -X."""
    w, d, h = 1.2, 1.4, 2.4
    kit.box((x, y, z + 0.5), (w, d, 1.0), mat, bevel=0.02)
    kit.box((x - facing * 0.55, y, z + 1.6), (0.1, d, 1.2), mat)
    kit.box((x, y - d / 2 + 0.05, z + 1.6), (w, 0.1, 1.2), mat)
    kit.box((x, y + d / 2 - 0.05, z + 1.6), (w, 0.1, 1.2), mat)
    kit.box((x, y, z + h - 0.1), (w + 0.2, d + 0.2, 0.2), mat, bevel=0.02)
    kit.cylinder((x, y, z + h + 0.12), 0.5, 0.3, mat, segments=12, radius2=0.1)
    kit.box((x + facing * 0.62, y, z + 1.02), (0.25, d, 0.06), mat)
    if not lit:
        kit.box((x + facing * 0.56, y, z + 1.6), (0.04, d - 0.2, 1.15), shutter or mat)
    return (x, y, z)


def tallyman(x, y, z, facing=1):
    """The brass clerk in his booth: an enamel oval face with two pale painted eyes."""
    brass = kit.metal("#a07a3a", 0.3, patina=0.3)
    enamel = kit.matte("#d8d0c0", 0.35, 0.5)
    kit.cylinder((x, y, z + 1.25), 0.22, 0.6, brass, segments=16, radius2=0.16)
    kit.sphere((x + facing * 0.02, y, z + 1.72), 0.16, enamel, segments=20, scale=(0.8, 0.8, 1.15))
    for dy in (-0.06, 0.06):
        kit.sphere((x + facing * 0.14, y + dy, z + 1.76), 0.022, kit.matte("#7fa8c8", 0.4), segments=8)
    kit.cylinder((x + facing * 0.3, y - 0.3, z + 1.2), 0.14, 0.3, brass, rotation=(90, 0, 0), segments=16)


def toll_hall():
    """Rows of brass toll-booths marching into the dark, all shut but one lit far down the row,
    doubled in a sheet of still water; arches on every side."""
    kit.fog(0.05, "#8a9890", 0.4, centre=(0, 20, 5), size=(40, 70, 14))
    floor_mat = kit.stone("#34322c", "#121210", 1.0, 0.6, 0.3, blocks=1.2)
    floor(0, (40, 80), floor_mat, centre=(0, 20))
    flood(0.02, (40, 80), centre=(0, 20), colour="#040606", rough=0.0, ripple=0.01)
    wall = kit.stone("#2a2c28", "#0c0d0c", 0.9, 0.65, 0.4, blocks=0.9, waterline=1.2, tide_band=3.0)
    brass = kit.metal("#8a6a34", 0.35, patina=0.6, patina_colour="#3a6a58")
    for side in (-1, 1):
        for k in range(11):
            y = 2.0 + k * 2.6
            lit = side == 1 and k == 5
            booth(side * 2.6, y, 0.0, brass, lit=lit, facing=-side)
            if lit:
                tallyman(side * 2.6 + 0.1, y, 0.0, facing=-side)
                # the booth's inside lit warm by the salt candle on the sill
                kit.box((side * 2.6 + side * 0.48, y, 1.6), (0.02, 1.2, 1.15), kit.emission("#b07a34", 2.0))
                kit.lantern_glow((side * 2.6 - 0.25, y + 0.45, 1.12), "#ffc870", 30, 0.035)
                kit.point((side * 2.6 - 0.45, y, 1.6), "#ffb050", 110, 0.2, fog=True)
                # its light spilling out over the sill into the hall, glowing in the damp air
                kit.point((side * 2.6 - side * 1.0, y - 0.3, 1.5), "#ffb050", 260, 0.3, fog=True)
        # arches along the side walls, opening on other rooms
        kit.box((side * 9.0, 20, 7.0), (1.0, 60, 14.0), wall)
        for k in range(4):
            kit.arch_ring((side * 8.4, 4 + k * 9, 3.5), 3.4, 0.6, 1.2, wall, axis="Y", stones=11)
            kit.box((side * 8.45, 4 + k * 9, 1.75), (0.2, 3.3, 3.5), kit.matte("#000000"))
    kit.box((0, 42, 7), (30, 1, 14), wall)
    kit.camera((-1.5, -4.0, 1.45), (2.2, 15, 1.2), lens=26)
    kit.point((0.0, -4.4, 1.4), LANTERN, 70, 0.1)
    # a faint cold light from the unseen vault overhead, enough to pick out the rows of brass
    kit.area((0, 18, 13), (0, 18, 0), "#90a8b0", 700, 12, 40, seen=False)
    kit.spot((0, 40, 12), (2.6, 15.0, 0), "#b8c8c0", 2000, 12, 0.4, fog=False)


def bunk_row(x, y0, count, step, facing, stone_mat, blanket, tiers=3):
    """Three tiers of stone bunks along a wall, some holding shapes under blankets of silt."""
    for k in range(count):
        y = y0 + k * step
        for t in range(tiers):
            z = 0.35 + t * 0.95
            kit.box((x, y, z), (1.0, 2.1, 0.18), stone_mat, bevel=0.02)
            if rnd() < 0.75 - 0.2 * t:
                kit.rock((x + facing * 0.05, y, z + 0.2), (0.32, 0.85, 0.16), blanket, rotation=(0, 0, rnd(-5, 5)),
                         detail=2, rough=0.12)
        kit.box((x, y + step / 2, 1.4), (1.0, 0.25, 2.9), stone_mat)


def pike_rack(x, y0, y1, facing, rust, pry_at=None):
    """A wall rack of pikes standing on end, their heads fused by rust into one long brown comb. With
    `pry_at`, one shaft there is a shorter, straighter iron pry-bar."""
    wood = kit.matte("#5e4a34", 0.8)
    length = y1 - y0
    for z in (0.45, 2.75):
        kit.box((x + facing * 0.05, y0 + length / 2, z), (0.1, length + 0.2, 0.12), wood)
    for z in (0.5, 2.7):
        for y in (y0 - 0.05, y1 + 0.05):
            kit.box((x + facing * 0.12, y, z), (0.16, 0.08, 0.1), wood)
    n = int(length / 0.26)
    for k in range(n + 1):
        y = y0 + k * length / n
        if pry_at is not None and abs(y - pry_at) < length / n / 2:
            iron = kit.metal("#3a3a38", 0.5, rust=0.4)
            kit.cylinder((x + facing * 0.12, y, 1.15), 0.03, 1.5, iron, segments=8)
            kit.box((x + facing * 0.15, y, 1.95), (0.12, 0.05, 0.1), iron, rotation=(0, 30 * facing, 0))
            continue
        lean = rnd(-2, 2)
        kit.cylinder((x + facing * 0.12, y, 1.65), 0.04, 3.0, wood, rotation=(lean, 0, 0), segments=6)
        kit.cylinder((x + facing * 0.12, y, 3.45), 0.065, 0.6 + rnd(-0.06, 0.06), rust, segments=6, radius2=0.006)
    # the rust that has grown between the heads and fused them
    kit.box((x + facing * 0.12, y0 + length / 2, 3.3), (0.09, length + 0.05, 0.24), rust, bevel=0.02)
    for k in range(int(length / 0.5)):
        kit.rock((x + facing * 0.12, y0 + 0.25 + k * 0.5, 3.18 + rnd(-0.05, 0.05)), (0.08, 0.2, 0.12), rust,
                 detail=1, rough=0.3)


def wardens_barracks():
    """Three tiers of stone bunks with shapes under silt-grey blankets, racks of rust-fused pikes, and at
    the far end a curtain of rotten cloth over the captain's alcove."""
    kit.fog(0.04, "#7a8078", 0.3, centre=(0, 10, 3), size=(16, 30, 8))
    stone = kit.stone("#3a3a34", "#141412", 1.2, 0.8, 0.4, blocks=0.0, wet=0.3)
    wall = kit.stone("#2e2e2a", "#10100e", 1.0, 0.8, 0.4, blocks=0.7)
    floor(0, (10, 30), kit.stone("#33312b", "#121110", 1.4, 0.7, 0.3, wet=0.6, blocks=1.0), centre=(0, 10))
    room_walls(-3.6, 3.6, -2, 20, 0, 4.2, wall, skip=("front",))
    kit.barrel_vault((0, 9, 4.2), 7.2, 22, wall, thickness=0.4)
    blanket = kit.cloth("#5a5a54", 0.95, 30, 0.3, 0.6)
    bunk_row(-3.0, 1.5, 7, 2.4, 1, stone, blanket)
    # the right-hand row is short, so the wall beyond it shows its racks of pikes
    bunk_row(3.0, 1.5, 2, 2.4, -1, stone, blanket)
    rust = kit.metal("#4a2a18", 0.8, rust=1.0)
    pike_rack(3.3, 6.4, 14.2, -1, rust, pry_at=9.6)
    pike_rack(-3.3, 17.3, 19.2, 1, rust)
    # the curtain over the alcove at the far end
    curtain = kit.cloth("#4a2a20", 0.95, 20, 0.2, 0.7)
    for k in range(14):
        kit.box((-1.8 + k * 0.28, 18.9 + 0.06 * math.sin(k * 1.7), 2.0), (0.27, 0.05, 3.6 - rnd(0, 0.6)), curtain,
                rotation=(0, rnd(-2, 2), 0))
    kit.box((0, 18.9, 3.95), (4.2, 0.12, 0.12), rust)
    kit.point((-0.4, 18.2, 1.2), "#ff9a40", 4, 0.3)
    kit.point((-0.9, -0.8, 1.7), LANTERN, 80, 0.1)
    # a dim warm light from the aisle picks out the rack of pikes along the right wall
    kit.point((1.8, 10.2, 3.6), "#ffb060", 45, 0.3)
    kit.spot((-1.0, 8.0, 4.0), (3.3, 10.5, 2.4), "#a8b8b8", 260, 30, 0.8)
    kit.camera((-1.6, -1.4, 1.6), (0.6, 18, 1.4), lens=22)


def saint(x, y, z, scale, mat):
    """The tide-saint: a tall robed woman carved in stone, her head bowed over the hands she holds out full
    of shells. Deep vertical folds in the robe, a veil over head and shoulders and the arms set apart
    from the body give her a carved figure's silhouette even where she is small in the picture."""
    s = scale
    # the robe: flared at the hem, narrow at the waist, shoulders squared; flattened front to back
    robe = kit.lathe([(0.40 * s, 0), (0.38 * s, 0.08 * s), (0.30 * s, 0.55 * s), (0.22 * s, 0.98 * s),
                      (0.23 * s, 1.18 * s), (0.24 * s, 1.34 * s), (0.21 * s, 1.43 * s), (0.11 * s, 1.5 * s),
                      (0.06 * s, 1.56 * s), (0.001, 1.57 * s)], (x, y, z), mat, segments=32)
    robe.scale = (1.0, 0.72, 1.0)
    # the folds falling from the waist to the hem, deepest at the front
    for k in range(11):
        a = math.radians(-150 + k * 30)
        r0, r1 = 0.215 * s, 0.37 * s
        top = (x + r0 * math.cos(a), y + 0.72 * r0 * math.sin(a), z + 0.98 * s)
        bot = (x + r1 * math.cos(a), y + 0.72 * r1 * math.sin(a), z + 0.04 * s)
        mid = [(t + u) / 2 for t, u in zip(top, bot)]
        dx, dy, dz = (bot[0] - top[0], bot[1] - top[1], bot[2] - top[2])
        length = math.sqrt(dx * dx + dy * dy + dz * dz)
        tilt_x = math.degrees(math.atan2(dy, -dz))
        tilt_y = math.degrees(math.atan2(-dx, -dz))
        kit.cylinder(mid, 0.045 * s, length, mat, rotation=(tilt_x, tilt_y, 0), segments=10, radius2=0.012 * s)
    # the girdle
    girdle = kit.cylinder((x, y, z + 1.0 * s), 0.235 * s, 0.05 * s, mat, segments=28)
    girdle.scale = (1.0, 0.74, 1.0)
    # head bowed forward, under a veil that falls behind it to the shoulders
    hx, hy, hz = x, y - 0.06 * s, z + 1.68 * s
    kit.cylinder((x, y - 0.03 * s, z + 1.57 * s), 0.05 * s, 0.12 * s, mat, segments=12, rotation=(-15, 0, 0))
    kit.sphere((hx, hy - 0.01 * s, hz), 0.092 * s, mat, segments=20, scale=(0.85, 0.95, 1.1))
    kit.sphere((hx, hy + 0.02 * s, hz + 0.02 * s), 0.106 * s, mat, segments=20)
    kit.sphere((x, y + 0.05 * s, z + 1.53 * s), 0.16 * s, mat, segments=20, scale=(0.95, 0.6, 1.15))
    # arms: upper arms down the sides, forearms forward, the two hands cupped together at the breast
    for sx in (-1, 1):
        kit.cylinder((x + sx * 0.235 * s, y - 0.02 * s, z + 1.22 * s), 0.055 * s, 0.32 * s, mat,
                     rotation=(-8, sx * 8, 0), segments=12)
        kit.sphere((x + sx * 0.235 * s, y - 0.03 * s, z + 1.07 * s), 0.057 * s, mat, segments=12)
        kit.cylinder((x + sx * 0.16 * s, y - 0.19 * s, z + 1.03 * s), 0.052 * s, 0.32 * s, mat,
                     rotation=(-100, 0, -sx * 35), segments=12)
        kit.sphere((x + sx * 0.07 * s, y - 0.34 * s, z + 1.06 * s), 0.055 * s, mat, segments=12, scale=(1.1, 1.2, 0.7))
    # the cupped hands and the heap of shells in them
    kit.sphere((x, y - 0.35 * s, z + 1.03 * s), 0.11 * s, mat, segments=14, scale=(1.3, 0.9, 0.55))
    shell = kit.matte("#8a8070", 0.5)
    for k in range(14):
        kit.sphere((x + rnd(-0.11, 0.11) * s, y - 0.35 * s + rnd(-0.06, 0.06) * s, z + 1.07 * s + rnd(0, 0.05) * s),
                   0.026 * s, shell, segments=8, scale=(1, 0.6, 1))


def tide_chapel():
    """The chapel half full of water: pews standing in it to their armrests, the tide-saint looking down,
    and before her, above the waterline, a basin of water still as glass."""
    kit.fog(0.06, "#88a098", 0.5, centre=(0, 8, 4), size=(14, 24, 12))
    wall = kit.stone("#30342e", "#0e100e", 1.0, 0.7, 0.4, blocks=0.8, waterline=1.0, tide_band=1.2)
    floor(-1.0, (12, 24), wall, centre=(0, 8))
    room_walls(-4.5, 4.5, -3, 16, -1, 8, wall, skip=("front",))
    kit.barrel_vault((0, 6.5, 8), 9.0, 19, wall)
    flood(0.6, (9, 19), centre=(0, 6.5), colour="#06100e", rough=0.02, ripple=0.04)
    wood = kit.matte("#2a1c12", 0.6, 0.4, bump=0.2, scale=20)
    for row in range(5):
        for sx in (-1, 1):
            y = 1.0 + row * 1.8
            kit.box((sx * 2.2, y, 0.9), (2.8, 0.12, 0.9), wood)
            kit.box((sx * 2.2, y - 0.3, 0.5), (2.8, 0.45, 0.08), wood)
            kit.box((sx * 2.2 + sx * 1.4, y - 0.15, 0.8), (0.08, 0.6, 0.5), wood)
    # the apse: the saint on her plinth, the basin before her
    stone = kit.stone("#5a5850", "#22221e", 2.0, 0.6, 0.35, wet=0.2, waterline=0.6, tide_band=0.8)
    kit.box((0, 13.6, 0.2), (3.2, 2.2, 2.4), wall, bevel=0.05)
    # the saint is dressed stone, smoother than the rubble walls around her
    carved = kit.matte("#6a685e", 0.75, 0.3, bump=0.08, scale=3.0, vary=0.1, dark="#3c3c36")
    saint(0, 14.0, 1.4, 2.4, carved)
    kit.lathe([(0.22, 0), (0.16, 0.1), (0.12, 0.9), (0.2, 1.0), (0.55, 1.15), (0.6, 1.35), (0.5, 1.36),
               (0.001, 1.2)], (0, 11.6, 0.4), stone, segments=32)
    kit.cylinder((0, 11.6, 1.74), 0.5, 0.01, kit.water("#0a1614", 0.0, 0.0), segments=32)
    kit.arch_ring((0, 15.6, 4.5), 3.0, 0.5, 0.8, wall, stones=11)
    # light from a high window onto the saint, and the lantern
    kit.spot((3.5, 6, 7.8), (0, 13.9, 4.4), "#c8e0d8", 650, 24, 0.5)
    # a faint glow on the apse wall behind her, so the carved figure stands out against it
    kit.point((0, 15.0, 4.6), "#6a9088", 90, 1.0, glint=False)
    kit.point((0.6, 1.5, 2.2), LANTERN, 90, 0.1)
    kit.point((0, 11.0, 2.4), "#a8e8d8", 30, 0.3, glint=False)
    kit.camera((0.2, 1.2, 2.4), (0, 14, 3.1), lens=30)


def cartographers_niche():
    """A niche no bigger than a wardrobe: a dead cartographer sitting against the wall, knees up, her
    hands folded over a roll of waxed paper, a satchel of pens at her hip, a small grey crab on her boot."""
    import people
    kit.fog(0.12, "#7a8a80", 0.4, centre=(0, 0.6, 1.2), size=(3, 3, 3))
    # (stone of a fine grain: the niche is barely a body long, so large stones would read as a pattern)
    wall = kit.stone("#3a3830", "#121210", 4.5, 0.8, 0.5, wet=0.5, blocks=0.3, waterline=0.25, tide_band=0.6)
    floor(0, (4, 4), kit.stone("#34302a", "#100f0d", 2.5, 0.6, 0.4, wet=0.8), centre=(0, 0.5))
    room_walls(-0.8, 0.8, -1.5, 1.0, 0, 2.2, wall, skip=("front",))
    kit.box((0, 0, 2.3), (2.4, 3.6, 0.2), wall)
    boot = people.seated_dead(0.05, 0.82, 0.0, facing=-1)
    people.crab(boot[0] - 0.02, 0.82 - 0.72, 0.13, 0.045, turn=-20)
    kit.rubble((0, 0.0, 0.0), 0.6, 8, wall, (0.03, 0.08))
    kit.point((-0.7, -0.9, 0.9), LANTERN, 9, 0.06)
    kit.point((0.5, 0.4, 1.9), "#7fb8b0", 2.5, 0.2)
    # seen from the crawlway's mouth, a little to her side, so her drawn-up knees show their angle
    kit.camera((-0.74, -0.05, 0.66), (0.15, 0.6, 0.46), lens=17, fill=6)


def channel(x, y0, y1, z, width, water_mat, stone_mat):
    """A stone race with water pouring along it."""
    length = y1 - y0
    kit.box((x - width / 2 - 0.15, (y0 + y1) / 2, z - 0.2), (0.3, length, 0.9), stone_mat)
    kit.box((x + width / 2 + 0.15, (y0 + y1) / 2, z - 0.2), (0.3, length, 0.9), stone_mat)
    surf = kit.plane((x, (y0 + y1) / 2, z - 0.1), (width, length), water_mat)
    return surf


def racing_water():
    """Fast water standing up in ridges: a mirror with long furrows along the flow (Y)."""
    def build():
        b = kit.Nodes("race")
        p = b.pos()
        sep = b.n("ShaderNodeSeparateXYZ")
        b.link(p, sep.inputs[0])
        comb = b.n("ShaderNodeCombineXYZ")
        b.link(b.math("MULTIPLY", sep.outputs["X"], 6.0), comb.inputs["X"])
        b.link(b.math("MULTIPLY", sep.outputs["Y"], 0.6), comb.inputs["Y"])
        b.link(sep.outputs["Z"], comb.inputs["Z"])
        n = b.noise(3.0, 6.0, 0.65, comb.outputs[0])
        foam = b.math("GREATER_THAN", n.outputs["Fac"], 0.56)
        base = b.mix(b.math("MULTIPLY", foam, 0.8), "#0a1a16", "#b8c8c0")
        return b.finish(b.principled(base=base, rough=b.math("ADD", 0.05, b.math("MULTIPLY", foam, 0.5)), spec=0.6,
                                     normal=b.bump(n.outputs["Fac"], 0.9, 0.2)))
    return kit.cached(("race",), build)


def sluice_gallery():
    """A long vaulted gallery of stone races running side by side, a ledge along the wall to an open
    bronze door on a room of pipes, and in the middle a grating over a drain with a glint of gold."""
    kit.fog(0.05, "#8aa098", 0.45, centre=(0, 12, 3), size=(14, 32, 10))
    wall = kit.stone("#2e332e", "#0d0f0d", 1.0, 0.6, 0.4, blocks=0.8, waterline=1.6, tide_band=1.5)
    floor(0, (14, 34), kit.stone("#30332e", "#0e0f0d", 1.2, 0.45, 0.4, wet=1.0, blocks=1.0), centre=(0, 12))
    room_walls(-6, 6, -3, 28, -0.5, 6, wall, skip=("front",))
    kit.barrel_vault((0, 12.5, 6), 12, 31, wall)
    race = racing_water()
    for x, w in ((-3.6, 1.4), (-1.4, 1.8), (2.4, 2.2), (4.8, 1.2)):
        channel(x, -2, 27, 0.35, w, race, wall)
    # the ledge along the right wall toward the bronze door
    kit.box((5.75, 12, 1.5), (0.5, 30, 0.18), wall)
    bronze = kit.metal("#6a5028", 0.35, patina=0.8)
    kit.box((5.95, 22, 1.9 + 1.3), (0.1, 2.0, 0.2), bronze)
    kit.box((5.3, 21.2, 1.8), (1.4, 0.12, 2.6), bronze, rotation=(0, 0, -60))
    kit.box((6.1, 22, 1.8), (0.1, 1.8, 2.6), kit.emission("#ff9a40", 0.6))
    kit.point((5.6, 22, 2.2), "#ff9a40", 60, 0.3)
    for k in range(4):
        kit.cylinder((6.3, 21.5 + k * 0.4, 2.0), 0.12, 3.0, bronze, segments=12)
    # the grating over the drain, gold glinting beneath
    iron = kit.metal("#2a2622", 0.6, rust=0.7)
    gx, gy = 0.5, 8.0
    kit.box((gx, gy, 0.02), (1.2, 1.2, 0.05), kit.matte("#000000", 1.0))
    for k in range(7):
        kit.box((gx - 0.55 + k * 0.18, gy, 0.06), (0.04, 1.2, 0.05), iron)
    for k in range(6):
        kit.sphere((gx + rnd(-0.4, 0.4), gy + rnd(-0.4, 0.4), -0.2), 0.04, kit.metal("#d8a840", 0.2), segments=10,
                   scale=(1, 1, 0.3))
    kit.point((gx, gy, -0.05), "#ffcc66", 2.5, 0.1)
    kit.point((-1.0, -2.2, 2.3), LANTERN, 120, 0.1)
    kit.spot((0, 12, 5.8), (0.5, 8, 0), "#a8c8c0", 900, 35, 0.7)
    kit.area((0, 10, 5.5), (0, 10, 0), "#a8c8c0", 900, 8, 16)
    kit.camera((-0.3, -2.6, 3.0), (1.2, 14, 0.4), lens=22)


def pump_room():
    """A forest of bronze: pipes thicker than a man climbing into the ceiling, three great pumps squatting
    like sleeping bulls, green with verdigris, a board of glass gauges, and a lever as tall as a man."""
    kit.fog(0.05, "#8a9a88", 0.4, centre=(0, 5, 3), size=(14, 16, 8))
    wall = kit.stone("#30302a", "#0e0e0c", 1.0, 0.7, 0.4, blocks=0.8, wet=0.3)
    floor(0, (14, 16), kit.stone("#34322c", "#100f0d", 1.2, 0.5, 0.3, wet=0.7, blocks=1.0), centre=(0, 5))
    room_walls(-6, 6, -3, 10, 0, 7, wall, skip=("front",))
    kit.box((0, 3.5, 7.2), (13, 14, 0.4), wall)
    bronze = kit.metal("#5a4422", 0.4, patina=1.1, patina_colour="#2f6a56")
    # pipes up the back and side walls into the ceiling
    for k in range(7):
        x = -5 + k * 1.65
        if k in (1, 2):  # the gauge board hangs here
            continue
        kit.cylinder((x, 9.3, 3.5), rnd(0.3, 0.55), 7.0, bronze, segments=20)
        kit.torus((x, 9.3, 1.0 + rnd(0, 4)), 0.5, 0.06, bronze, major_seg=20, minor_seg=6)
    for k in range(3):
        kit.cylinder((-5.4, 2 + k * 2.6, 3.5), 0.4, 7.0, bronze, segments=20)
        kit.cylinder((-3.0, 2 + k * 2.6, 5.6), 0.28, 4.8, bronze, rotation=(0, 90, 0), segments=16)
    # three great pumps squatting side by side like sleeping bulls: each a broad, low bronze body on a
    # stone plinth, two pump barrels standing on its back worked by a rocking beam on an iron trestle,
    # a domed air vessel between them, and its rising main climbing into the ceiling
    iron = kit.metal("#3a3430", 0.5, rust=0.6)
    for k in range(3):
        x, y = 0.9, 1.6 + k * 2.7
        kit.box((x, y, 0.3), (3.4, 1.8, 0.6), wall, bevel=0.05)
        # the body: a low swelling hump, banded where its castings are bolted together
        kit.sphere((x, y, 1.05), 1.0, bronze, segments=32, scale=(1.55, 0.78, 0.62))
        for u in (-0.8, 0.8):
            band = kit.torus((x + u, y, 1.05), 0.6, 0.05, bronze, rotation=(0, 90, 0), major_seg=32, minor_seg=6)
            band.scale = (0.9, 1.12, 1.0)
        # the two pump barrels on its back, flanged at top and foot
        for u in (-0.9, 0.9):
            kit.cylinder((x + u, y, 2.15), 0.24, 1.5, bronze, segments=24)
            for zz in (1.55, 2.1, 2.9):
                kit.cylinder((x + u, y, zz), 0.31, 0.09, bronze, segments=24)
            kit.cylinder((x + u, y, 3.35), 0.045, 0.8, iron, segments=8)
        # the air vessel: a squat bronze dome between the barrels
        kit.cylinder((x, y, 1.75), 0.3, 0.5, bronze, segments=24)
        kit.sphere((x, y, 2.0), 0.3, bronze, segments=24, scale=(1, 1, 1.0))
        # the suction pipe from the pump's near end down through the floor to the sea below
        kit.sphere((x - 1.5, y, 1.0), 0.23, bronze, segments=16)
        kit.cylinder((x - 1.5, y, 0.4), 0.2, 1.2, bronze, segments=16)
        kit.cylinder((x - 1.5, y, 0.05), 0.3, 0.1, bronze, segments=16)
        # the trestle and the rocking beam that works both barrels
        for sx in (-1, 1):
            kit.box((x, y + sx * 0.48, 2.9), (0.12, 0.1, 2.1), iron, rotation=(sx * 8, 0, 0))
        kit.cylinder((x, y, 3.9), 0.06, 1.0, iron, rotation=(90, 0, 0), segments=10)
        kit.box((x, y, 3.92), (2.4, 0.14, 0.2), iron, rotation=(0, 5 - 5 * k, 0))
        # the rising main from the air vessel into the ceiling
        kit.cylinder((x + 1.45, y, 1.15), 0.2, 0.5, bronze, rotation=(0, 90, 0), segments=16)
        kit.cylinder((x + 1.6, y, 4.1), 0.22, 6.0, bronze, segments=16)
        kit.torus((x + 1.6, y, 2.0), 0.22, 0.05, bronze, major_seg=16, minor_seg=6)
    # the gauge board on the back wall, needles fallen to the pin, the fourth trembling on its red line
    board = kit.matte("#2a2018", 0.6)
    kit.box((-2.6, 9.9, 2.4), (2.8, 0.1, 1.2), board)
    for k in range(4):
        x = -3.55 + k * 0.63
        kit.cylinder((x, 9.82, 2.45), 0.24, 0.06, kit.matte("#d8d0b8", 0.3), rotation=(90, 0, 0), segments=24)
        kit.torus((x, 9.8, 2.45), 0.24, 0.025, bronze, rotation=(90, 0, 0), major_seg=24, minor_seg=6)
        ang = 70 if k < 3 else 2
        kit.box((x + 0.08 * math.sin(math.radians(ang)), 9.78, 2.45 - 0.08 * math.cos(math.radians(ang))),
                (0.012, 0.01, 0.18), kit.matte("#a01818" if k == 3 else "#101010", 0.4), rotation=(0, -ang, 0))
    # the great lever standing upright in its slot beside the pumps
    kit.box((-1.6, 2.4, 0.08), (0.5, 1.0, 0.16), kit.metal("#2a2622", 0.5, rust=0.4))
    kit.cylinder((-1.6, 2.4, 1.0), 0.06, 1.9, kit.metal("#3a3632", 0.4, rust=0.5), segments=12, rotation=(8, 0, 0))
    kit.sphere((-1.6, 2.27, 1.95), 0.09, bronze, segments=12)
    kit.box((-1.6, 1.86, 0.18), (0.35, 0.02, 0.12), kit.metal("#b08a40", 0.3))
    kit.point((-2.6, -2.0, 2.2), LANTERN, 170, 0.1)
    kit.spot((0.5, 5, 6.8), (0.6, 4.6, 0), "#a8c8c0", 900, 55, 0.8)
    kit.camera((-4.4, -2.4, 2.3), (0.4, 4.6, 1.3), lens=20)


def ward_chamber():
    """A drum of black stone; in its middle a ring of silver as tall as a man with a pale light turning
    in it, a notch at its top shaped like a closed eye; behind it a stair down, full of black water."""
    kit.fog(0.07, "#8aa0b0", 0.5, centre=(0, 0, 3), size=(14, 14, 8))
    black = kit.stone("#1c1e20", "#060708", 1.0, 0.45, 0.4, blocks=0.7, wet=0.4)
    kit.cylinder((0, 0, -0.25), 7, 0.5, kit.stone("#262828", "#0a0b0b", 1.3, 0.4, 0.3, wet=0.8, blocks=1.0),
                  segments=48)
    wall = kit.lathe([(6.0, 0), (6.0, 7.0)], (0, 0, 0), black, segments=64)
    kit.dome((0, 0, 7.0), 6.0, black, segments=48)
    silver = kit.metal("#c8ccd0", 0.2)
    kit.torus((0, 1.0, 1.05), 0.95, 0.06, silver, rotation=(90, 0, 0), major_seg=64, minor_seg=10)
    kit.box((0, 1.0, 0.06), (0.8, 0.4, 0.12), silver, bevel=0.02)
    import kit as k2
    k2.eye_sigil((0, 0.93, 2.02), 0.16, silver)
    # the pale light turning inside the ring
    kit.torus((0, 1.0, 1.05), 0.62, 0.012, kit.emission("#d8eaff", 12.0), rotation=(90, 12, 0), major_seg=48,
              minor_seg=6, arc=280)
    kit.torus((0, 1.0, 1.05), 0.42, 0.01, kit.emission("#d8eaff", 8.0), rotation=(90, -30, 0), major_seg=48,
              minor_seg=6, arc=220)
    kit.sphere((0, 1.0, 1.05), 0.55, kit.ghost("#a8c8ff", 0.1), segments=24, scale=(1, 0.15, 1))
    kit.point((0, 0.9, 1.05), "#c8e0ff", 90, 0.4, fog=True)
    # the stair behind the ring going down into still black water
    kit.box((0, 4.6, -0.05), (2.2, 2.2, 0.2), kit.water("#020404", 0.0, 0.0))
    kit.arch_ring((0, 5.8, 1.9), 2.4, 0.4, 0.6, black, stones=11)
    kit.box((0, 6.1, 1.4), (2.4, 0.3, 2.8), kit.matte("#000000"))
    kit.point((0.8, -4.8, 1.6), LANTERN, 110, 0.1)
    kit.camera((0.5, -4.4, 1.55), (0, 2.5, 1.3), lens=26)


def lower_landing():
    """Weed-furred steps winding down to a landing of green marble and a pair of tall bronze-bound
    doors carved with open ledgers, the closed eye at the head of every page."""
    kit.fog(0.06, "#80a090", 0.4, centre=(0, 3, 3), size=(10, 14, 10))
    wall = kit.stone("#2a302a", "#0b0d0b", 1.0, 0.6, 0.4, blocks=0.8, wet=0.8)
    marble = kit.stone("#3a5a48", "#132019", 2.0, 0.2, 0.15, wet=0.6)
    floor(0, (8, 12), marble, centre=(0, 3))
    room_walls(-3, 3, -4, 6.5, 0, 8, wall, skip=("front",))
    # steps coming down on the left
    steps = kit.stairs((-2.9, -2.5, 2.4), (1, 0), 8, -0.3, 0.4, 1.6, kit.stone("#34402e", "#10140e", 1.3, 0.5, 0.4,
                                                                               wet=1.0, moss=0.8))
    for i in range(8):
        weed_strands(-2.5 + i * 0.4, -2.5 + i * 0.4 + 0.05, -3.3, 2.4 - 0.3 * (i + 1), 6, (0.1, 0.25), axis="Y")
    # the doors
    bronze = kit.metal("#6a5428", 0.22, patina=0.5)
    door_mat = kit.stone("#40483c", "#181c16", 2.0, 0.35, 0.35, wet=0.8)
    for sx in (-1, 1):
        kit.box((sx * 0.8, 6.2, 2.3), (1.56, 0.25, 4.6), door_mat)
        for z in (0.2, 2.3, 4.5):
            kit.box((sx * 0.8, 6.05, z), (1.6, 0.06, 0.14), bronze)
        # an open ledger carved on each leaf: two pages with ruled columns, an eye at the head
        kit.box((sx * 0.8, 6.06, 2.6), (1.1, 0.04, 1.4), kit.stone("#4a5446", "#20261e", 3.0, 0.35, 0.3, wet=0.6))
        for c in range(3):
            kit.box((sx * 0.8 - 0.35 + c * 0.35, 6.03, 2.5), (0.02, 0.02, 1.0), bronze)
        for r in range(6):
            kit.box((sx * 0.8, 6.03, 2.1 + r * 0.16), (0.9, 0.015, 0.012), bronze)
        kit.eye_sigil((sx * 0.8, 6.02, 3.45), 0.25, bronze)
    kit.arch_ring((0, 6.0, 4.6), 3.2, 0.45, 0.6, wall, stones=13)
    kit.point((-2.0, -2.6, 2.6), LANTERN, 60, 0.1)
    kit.spot((2, 0, 7.5), (0, 6, 2.5), "#a8d0c0", 1200, 30, 0.6)
    kit.camera((0.8, -3.2, 2.0), (0, 6, 2.4), lens=24)


def round_door(x, y, sill, springing, radius, thickness, mat, segments=32):
    """A door leaf in one solid: square from `sill` up to `springing`, a half circle above it; its face
    toward -Y at `y`. (Built as one mesh: a box and a disc laid over each other leave two faces in one
    plane, and each shadows the other black.)"""
    import bpy
    outline = [(x + radius, sill)]
    for i in range(segments + 1):
        a = math.pi * i / segments
        outline.append((x + radius * math.cos(a), springing + radius * math.sin(a)))
    outline.append((x - radius, sill))
    bm = bmesh.new()
    front = bm.faces.new([bm.verts.new((u, y, w)) for u, w in reversed(outline)])
    ext = bmesh.ops.extrude_face_region(bm, geom=[front])
    moved = [e for e in ext["geom"] if isinstance(e, bmesh.types.BMVert)]
    bmesh.ops.translate(bm, verts=moved, vec=(0.0, thickness, 0.0))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    me = bpy.data.meshes.new("round_door")
    bm.to_mesh(me)
    bm.free()
    ob = bpy.data.objects.new("round_door", me)
    bpy.context.scene.collection.objects.link(ob)
    ob.data.materials.append(mat)
    return ob


def vault_cover():
    """The campaign's cover: the vault's black flank in the mud at the Long Ebb, the pale ward ring at
    its barnacled gate, the green stair going down, wreck masts in the mist."""
    ebb_stair(gate=True)
    import bpy
    dark_cam = bpy.context.scene.camera
    bpy.data.objects.remove(dark_cam)
    # the barnacled gate in the flank at the foot of the cut, the pale ward ring crawling over it
    y = FLANK_Y - 0.2
    z = FOOT_Z + 2.1
    radius = 1.3
    # the door: one leaf of rusted iron, square below the arch's springing and round above it,
    # set back in its arch and jambs so their rim of stone frames it
    rust = kit.metal("#2a1c14", 0.7, rust=0.8, scale=3.0)
    round_door(0.0, y, FOOT_Z, z, radius, 0.35, rust)
    for k in range(4):
        kit.box((0.0, y - 0.03, FOOT_Z + 0.35 + k * 0.5), (2 * radius - 0.1, 0.1, 0.1), rust)
    rim = kit.stone("#262a28", "#0b0d0c", 0.8, 0.55, 0.5, wet=0.6)
    kit.arch_ring((0.0, y - 0.15, z), 2 * radius + 0.1, 0.45, 0.6, rim, stones=13)
    for sx in (-1, 1):
        kit.box((sx * (radius + 0.05 + 0.225), y - 0.15, (FOOT_Z + z) / 2), (0.45, 0.6, z - FOOT_Z), rim)
    # barnacles crowding the lower half of the leaf, thinning out upward, as on the gate inside
    shell = kit.stone("#6a6458", "#23211c", 6.0, 0.8, 0.9, wet=0.3)
    for _ in range(160):
        bx = rnd(-radius + 0.08, radius - 0.08)
        bz = FOOT_Z + rnd(0.05, 2.4)
        if rnd() < (bz - FOOT_Z) / 2.6:
            continue
        r = rnd(0.03, 0.08)
        kit.cylinder((bx, y - r * 0.6, bz), r, r * 1.3, shell, rotation=(90, 0, 0), segments=7, radius2=r * 0.35)
    # the ward: a pale ring of light crawling over the leaf
    kit.torus((0.0, y - 0.1, z - 0.1), 1.05, 0.02, kit.emission("#d8ecff", 5.0), rotation=(90, 0, 0), major_seg=64,
              arc=260)
    kit.torus((0.0, y - 0.14, z - 0.1), 1.07, 0.07, kit.ghost("#a8d0ff", 0.25), rotation=(90, 0, 0), major_seg=64,
              arc=260)
    kit.point((0.0, y - 0.8, z + 0.2), "#b8d8ff", 35, 1.0)
    kit.camera((0.4, -3.0, 2.4), (0.2, 11.5, -1.9), lens=26, fill=15)


# ------------------------------------------------------------------ chapter two

def book_spines(colour="#4a3626", dark="#120c08", swollen=0.5):
    """Rows of sea-swollen ledgers seen spine-on: bands along the shelf, mottled and soft."""
    def build():
        b = kit.Nodes("spines")
        p = b.pos()
        sep = b.n("ShaderNodeSeparateXYZ")
        b.link(p, sep.inputs[0])
        along = b.math("ADD", sep.outputs["X"], sep.outputs["Y"])
        comb = b.n("ShaderNodeCombineXYZ")
        b.link(b.math("MULTIPLY", along, 1.0), comb.inputs["X"])
        b.link(b.math("MULTIPLY", sep.outputs["Z"], 0.15), comb.inputs["Y"])
        wave = b.n("ShaderNodeTexVoronoi", {"Scale": 14.0}, feature="F1")
        b.link(comb.outputs[0], wave.inputs["Vector"])
        n = b.noise(6.0, 5.0, 0.6, p)
        f = b.math("ADD", b.math("MULTIPLY", wave.outputs["Distance"], 0.8), b.math("MULTIPLY", n.outputs["Fac"], 0.5))
        base = b.ramp(f, [(0.2, dark), (0.75, colour)]).outputs[0]
        edge = b.n("ShaderNodeTexVoronoi", {"Scale": 14.0}, feature="DISTANCE_TO_EDGE")
        b.link(comb.outputs[0], edge.inputs["Vector"])
        gaps = b.math("LESS_THAN", edge.outputs["Distance"], 0.06)
        base = b.mix(b.math("MULTIPLY", gaps, 0.8), base, "#050302")
        h = b.math("ADD", n.outputs["Fac"], b.math("MULTIPLY", gaps, -1.0))
        return b.finish(b.principled(base=base, rough=0.75, spec=0.25, normal=b.bump(h, 0.6 * swollen, 0.03)))
    return kit.cached(("spines", colour, dark, swollen), build)


def shelf_stack(x, y0, y1, z0, levels, level_h, depth, wood, books, facing=1, gap_every=0):
    """A tall case of shelves along Y at `x`, its open face toward +X (`facing` 1) or -X."""
    length = y1 - y0
    yc = (y0 + y1) / 2
    kit.box((x - facing * depth / 2, yc, z0 + levels * level_h / 2), (0.06, length, levels * level_h), wood)
    for k in range(levels + 1):
        kit.box((x, yc, z0 + k * level_h), (depth, length, 0.05), wood)
        if k < levels:
            kit.box((x - facing * 0.04, yc, z0 + k * level_h + level_h * 0.42), (depth * 0.8, length - 0.05,
                                                                                   level_h * 0.8), books)
    for k in range(int(length / 2.0) + 1):
        kit.box((x, y0 + k * 2.0, z0 + levels * level_h / 2), (depth, 0.08, levels * level_h), wood)


def floating_pages(centre, radius, count, z):
    paper = kit.matte("#b8ac8a", 0.6, 0.3)
    for _ in range(count):
        a = rnd(0, 6.28)
        r = radius * math.sqrt(rnd(0, 1))
        kit.box((centre[0] + r * math.cos(a), centre[1] + r * math.sin(a), z + 0.005), (rnd(0.15, 0.25), rnd(0.2, 0.3),
                                                                                          0.004), paper,
                rotation=(rnd(-3, 3), rnd(-3, 3), rnd(0, 180)))


def star_plaster(waterline):
    """The foyer's painted dome: a night of blue and gold stars above the water's brown line, the paint run
    like ink in the rain below it."""
    def build():
        b = kit.Nodes("stars")
        p = b.pos()
        sep = b.n("ShaderNodeSeparateXYZ")
        b.link(p, sep.inputs[0])
        run = b.n("ShaderNodeCombineXYZ")
        below = b.math("LESS_THAN", sep.outputs["Z"], waterline)
        b.link(sep.outputs["X"], run.inputs["X"])
        b.link(sep.outputs["Y"], run.inputs["Y"])
        b.link(b.math("MULTIPLY", sep.outputs["Z"], b.math("SUBTRACT", 1.0, b.math("MULTIPLY", below, 0.9))),
               run.inputs["Z"])
        vor = b.n("ShaderNodeTexVoronoi", {"Scale": 4.5, "Randomness": 1.0}, feature="F1")
        b.link(run.outputs[0], vor.inputs["Vector"])
        # stars of two sizes, gold and pale blue, large enough to read across the foyer; only some
        # cells hold one, so they fall in loose constellations rather than a grid
        pick = b.n("ShaderNodeSeparateRGB")
        b.link(vor.outputs["Color"], pick.inputs[0])
        star = b.math("MULTIPLY", b.math("LESS_THAN", vor.outputs["Distance"], 0.24),
                      b.math("GREATER_THAN", pick.outputs["R"], 0.55))
        small = b.n("ShaderNodeTexVoronoi", {"Scale": 9.0, "Randomness": 1.0}, feature="F1")
        b.link(run.outputs[0], small.inputs["Vector"])
        pick2 = b.n("ShaderNodeSeparateRGB")
        b.link(small.outputs["Color"], pick2.inputs[0])
        dot = b.math("MULTIPLY", b.math("LESS_THAN", small.outputs["Distance"], 0.16),
                     b.math("GREATER_THAN", pick2.outputs["G"], 0.5))
        n = b.noise(1.5, 3.0, 0.5, p)
        sky = b.ramp(n.outputs["Fac"], [(0.3, "#11224a"), (0.7, "#243c6e")]).outputs[0]
        base = b.mix(dot, sky, "#a8c0e0")
        base = b.mix(star, base, "#e8c050")
        line = b.math("LESS_THAN", b.math("ABSOLUTE", b.math("SUBTRACT", sep.outputs["Z"], waterline)), 0.05)
        stain = b.ramp(n.outputs["Fac"], [(0.3, "#1a140c"), (0.7, "#3a2a18")]).outputs[0]
        base = b.mix(b.math("MULTIPLY", below, 0.75), base, stain)
        base = b.mix(line, base, "#4a3018")
        return b.finish(b.principled(base=base, rough=b.math("SUBTRACT", 0.75, b.math("MULTIPLY", star, 0.4)),
                                     spec=0.3))
    return kit.cached(("stars", waterline), build)


def archive_gate():
    """A round foyer under a dome painted with constellations, a brown line at chest height where the water
    stood; above it the stars are blue and gold, below they have run. An arch opens onto shelves."""
    kit.fog(0.04, "#9a8a70", 0.4, centre=(0, 0, 4), size=(14, 14, 10))
    plaster = star_plaster(1.3)
    kit.cylinder((0, 0, -0.25), 6.5, 0.5, kit.stone("#3a3228", "#12100c", 1.5, 0.5, 0.3, wet=0.6, blocks=1.0),
                  segments=48)
    # the round wall, with the arch's opening cut through it toward the stacks (+Y)
    rows = [(5.0, z * 0.2) for z in range(21)]
    wall_ob = kit.lathe(rows, (0, 0, 0), plaster, segments=128)
    bm = bmesh.new()
    bm.from_mesh(wall_ob.data)
    opening = []
    for f in bm.faces:
        c = f.calc_center_median()
        if c.y > 0 and (math.hypot(c.x, c.z - 2.2) < 1.3 or (abs(c.x) < 1.25 and c.z < 2.2)):
            opening.append(f)
    bmesh.ops.delete(bm, geom=opening, context="FACES")
    bm.to_mesh(wall_ob.data)
    bm.free()
    kit.dome((0, 0, 4.0), 5.0, plaster, segments=64, rings=16)
    wall = kit.stone("#3a342a", "#14110d", 1.0, 0.7, 0.4, blocks=0.7)
    kit.arch_ring((0, 4.9, 2.2), 2.4, 0.4, 0.6, wall, stones=11)
    for sx in (-1, 1):
        kit.block((sx * 1.42, 4.9, 1.1), (0.42, 0.7, 2.2), wall, jitter=0.02)
    wood = kit.matte("#2a1a10", 0.7)
    books = book_spines()
    for k in range(5):
        shelf_stack(-0.9, 6 + k * 0.0, 14, 0, 6, 0.5, 0.5, wood, books, facing=1)
        break
    shelf_stack(-1.0, 5.6, 14, 0, 7, 0.48, 0.5, wood, books, facing=1)
    shelf_stack(1.0, 5.6, 14, 0, 7, 0.48, 0.5, wood, books, facing=-1)
    kit.point((0, 9, 2.0), "#ffb050", 25, 0.2)
    kit.point((0.6, -4.0, 1.7), LANTERN, 120, 0.1)
    # the lantern's light thrown up into the dome, broad and even, so the painted sky reads
    kit.area((0, -1.5, 1.6), (0, 1.5, 8), "#ffc878", 260, 3.0, seen=False)
    kit.camera((0.3, -4.3, 1.5), (0, 4.9, 4.6), lens=16)


def hall_of_ledgers():
    """A canyon of shelves five times a man's height, iron ladders and rotten walkways, sea-swollen ledgers;
    ankle-deep water in the aisle with burst pages floating like lily pads."""
    kit.fog(0.05, "#8a8068", 0.5, centre=(0, 14, 6), size=(8, 40, 14))
    wood = kit.matte("#2a1a10", 0.7, bump=0.2, scale=6)
    books = book_spines()
    floor(0, (8, 40), kit.stone("#2a2620", "#0e0c0a", 1.2, 0.6, 0.3, blocks=1.0), centre=(0, 14))
    flood(0.12, (4, 40), centre=(0, 14), colour="#0a0806", rough=0.02, ripple=0.03)
    for side in (-1, 1):
        shelf_stack(side * 1.7, -2, 32, 0, 16, 0.55, 0.6, wood, books, facing=-side)
        # walkways across the upper shelves, and ladders
        iron = kit.metal("#2e2a26", 0.6, rust=0.8)
        for k in range(6):
            y = 1.5 + k * 5.0
            kit.box((side * 1.3, y, 0.8 + 1.1 * (k % 3)), (0.04, 0.5, 4.6), iron, rotation=(side * 4, 0, 0))
            kit.box((side * 1.3, y + 0.45, 0.8 + 1.1 * (k % 3)), (0.04, 0.04, 4.6), iron)
    for k in range(3):
        kit.box((0, 6 + k * 9, 4.4 + k * 1.0), (3.0, 0.9, 0.08), kit.matte("#1e140c", 0.8), rotation=(0, rnd(-4, 4), 0))
    floating_pages((0, 6), 1.4, 14, 0.12)
    kit.point((0.4, -1.8, 1.6), LANTERN, 110, 0.1)
    kit.spot((0, 30, 9), (0, 10, 0), "#9ab8b0", 1800, 25, 0.7)
    kit.point((0, 28, 1.5), "#ffb050", 15, 0.3, fog=True)
    kit.camera((0.2, -2.0, 1.45), (0, 20, 3.2), lens=20)


def skeleton(x, y, z, lean=40.0, bone_mat=None):
    """A seated skeleton bent over a desk (toward +Y), one finger bone on the page."""
    bone = bone_mat or kit.matte("#b8ae94", 0.55, 0.3, bump=0.2, scale=40)
    a = math.radians(lean)
    hip = (x, y, z)
    # spine: a curve of vertebrae from hip to neck, leaning forward
    for k in range(14):
        t = k / 13
        ang = a * t
        kit.sphere((x, y + 0.5 * t * math.sin(ang) + 0.05 * t, z + 0.5 * t * math.cos(ang * 0.7)), 0.022, bone,
                   segments=8, scale=(1.2, 1, 0.8))
    neck = (x, y + 0.5 * math.sin(a) + 0.05, z + 0.5 * math.cos(a * 0.7))
    # ribs
    for k in range(6):
        t = 0.35 + k * 0.09
        cy = y + 0.5 * t * math.sin(a * t) + 0.05 * t
        cz = z + 0.5 * t * math.cos(a * t * 0.7)
        kit.torus((x, cy + 0.07, cz), 0.11 - k * 0.006, 0.008, bone, rotation=(90 - lean * 0.8, 0, 0), major_seg=16,
                  minor_seg=4, arc=300)
    # skull and jaw
    kit.sphere((neck[0], neck[1] + 0.06, neck[2] + 0.06), 0.085, bone, segments=16, scale=(0.85, 1.0, 1.0))
    kit.sphere((neck[0], neck[1] + 0.11, neck[2] + 0.0), 0.05, bone, segments=10, scale=(0.9, 0.8, 0.6))
    for sx in (-1, 1):
        kit.sphere((neck[0] + sx * 0.03, neck[1] + 0.125, neck[2] + 0.07), 0.02, kit.matte("#050403", 0.9),
                   segments=8)
    # pelvis, arms reaching to the desk
    kit.torus(hip, 0.09, 0.02, bone, rotation=(70, 0, 0), major_seg=14, minor_seg=5)
    for sx in (-1, 1):
        sh = (x + sx * 0.16, neck[1] - 0.02, neck[2] - 0.08)
        el = (x + sx * 0.2, neck[1] + 0.1, neck[2] - 0.35)
        wr = (x + sx * 0.1, neck[1] + 0.32, neck[2] - 0.3)
        for p0, p1 in ((sh, el), (el, wr)):
            mid = [(u + v) / 2 for u, v in zip(p0, p1)]
            d = [v - u for u, v in zip(p0, p1)]
            ln = math.sqrt(sum(c * c for c in d))
            ob = kit.cylinder(mid, 0.014, ln, bone, segments=6)
            from mathutils import Vector
            ob.rotation_euler = Vector(d).to_track_quat("Z", "Y").to_euler()
    return neck


def copyists_cells():
    """A row of narrow cells; in one a skeleton still bent over his desk, a finger bone on his line, and at
    his elbow a bronze ring holding a disc of green glass that throws a pale green eye on the wall."""
    kit.fog(0.06, "#7a8068", 0.4, centre=(0, 1.5, 1.5), size=(6, 6, 4))
    wall = kit.stone("#3a3428", "#12100c", 1.4, 0.8, 0.4, blocks=0.6, waterline=0.7, tide_band=0.8)
    floor(0, (6, 6), kit.stone("#30291f", "#100d0a", 1.6, 0.6, 0.3, wet=0.6), centre=(0, 1.5))
    room_walls(-1.0, 1.0, -1.5, 2.2, 0, 2.8, wall, skip=("front",))
    kit.box((0, 0.4, 2.9), (2.4, 4.6, 0.2), wall)
    wood = kit.matte("#3a2616", 0.6, bump=0.2, scale=10)
    kit.box((0, 1.75, 0.95), (1.2, 0.55, 0.05), wood, rotation=(-8, 0, 0))
    for sx in (-1, 1):
        kit.box((sx * 0.55, 1.75, 0.47), (0.05, 0.5, 0.94), wood)
    kit.box((0, 1.72, 0.98), (0.42, 0.3, 0.01), kit.matte("#a89a78", 0.6))
    kit.box((0, 1.1, 0.45), (0.36, 0.36, 0.05), wood)
    for sx in (-1, 1):
        kit.cylinder((sx * 0.14, 1.1, 0.22), 0.02, 0.44, wood, segments=6)
    skeleton(0, 1.1, 0.5, lean=45)
    # the sounding lens at his elbow
    bronze = kit.metal("#7a5a2a", 0.3, patina=0.5)
    kit.torus((0.38, 1.6, 1.0), 0.06, 0.01, bronze, rotation=(-8, 0, 0), major_seg=24, minor_seg=6)
    kit.cylinder((0.38, 1.6, 1.0), 0.058, 0.006, kit.glass("#30ff90", 0.6), rotation=(-8, 0, 0), segments=24)
    kit.spot((0.45, 1.5, 1.15), (0.95, 2.0, 1.6), "#60ff90", 4, 25, 0.6)
    kit.sphere((0.98, 2.0, 1.62), 0.09, kit.emission("#7fffb0", 1.2), segments=12, scale=(0.1, 1, 0.6))
    kit.point((-0.5, -1.2, 1.5), LANTERN, 40, 0.08)
    kit.camera((-0.2, -1.3, 1.55), (0.1, 1.5, 0.9), lens=24)


def reading_gallery():
    """A gallery ringing the hall like a theatre balcony, lecterns chained to the rail, and at its head
    the great index: a drum of bronze plates as tall as a house turning on its axle."""
    kit.fog(0.05, "#8a8068", 0.5, centre=(0, 6, 4), size=(16, 20, 14))
    wood = kit.matte("#2e1e12", 0.6, bump=0.2, scale=8)
    kit.box((0, 4, -0.1), (12, 14, 0.2), wood)
    iron = kit.metal("#2e2a26", 0.5, rust=0.6)
    for sx in (-1, 1):
        kit.box((sx * 3.5, 4, 1.0), (0.06, 14, 0.06), iron)
        for k in range(14):
            kit.cylinder((sx * 3.5, -2.5 + k * 1.0, 0.5), 0.015, 1.0, iron, segments=6)
        for k in range(4):
            y = -1 + k * 2.4
            kit.box((sx * 3.1, y, 0.6), (0.12, 0.12, 1.2), wood)
            kit.box((sx * 3.1, y, 1.25), (0.45, 0.6, 0.05), wood, rotation=(0, sx * 25, 0))
            kit.chain((sx * 3.2, y + 0.2, 1.2), (sx * 3.5, y + 0.3, 0.95), 0.06, 0.006, iron)
    kit.box((0, 4, -4), (11, 16, 0.2), kit.water("#080604", 0.03, 0.05))
    # the drum of index plates at the gallery's head
    bronze = kit.metal("#8a6a34", 0.3, patina=0.5)
    drum_y, drum_z = 9.5, 4.0
    for k in range(22):
        a = 2 * math.pi * k / 22
        kit.box((0, drum_y + 3.0 * math.cos(a), drum_z + 3.0 * math.sin(a)), (5.6, 0.06, 0.8), bronze,
                rotation=(math.degrees(a) + 90, 0, 0))
    kit.cylinder((0, drum_y, drum_z), 0.3, 7.0, bronze, rotation=(0, 90, 0), segments=16)
    for sx in (-1, 1):
        kit.torus((sx * 2.85, drum_y, drum_z), 3.0, 0.08, bronze, rotation=(0, 90, 0), major_seg=48, minor_seg=6)
        kit.box((sx * 3.6, drum_y, drum_z / 2), (0.4, 0.6, drum_z), kit.stone("#3a342a", "#12100c"))
    kit.point((0.6, -2.2, 1.8), LANTERN, 120, 0.1)
    kit.spot((0, 4, 9), (0, drum_y, drum_z), "#b0c0b0", 1800, 30, 0.6)
    kit.camera((0.8, -2.6, 1.65), (0, drum_y, 3.4), lens=22)


def tithe_scale():
    """A small square room with a balance as tall as a mast, its beam swinging on its chain, two pans of
    green bronze: one heaped with coins corroded into one lump, the other empty."""
    kit.fog(0.06, "#8a9080", 0.45, centre=(0, 2, 4), size=(9, 9, 10))
    wall = kit.stone("#34302a", "#100e0c", 1.0, 0.7, 0.4, blocks=0.8, waterline=1.0)
    floor(0, (9, 9), kit.stone("#34302a", "#100e0c", 1.2, 0.6, 0.3, wet=0.7, blocks=1.0), centre=(0, 2))
    room_walls(-4, 4, -3, 4, 0, 9, wall, skip=("front",))
    bronze = kit.metal("#6a5a30", 0.35, patina=1.0, patina_colour="#3f7a5a")
    iron = kit.metal("#2e2a26", 0.5, rust=0.6)
    kit.chain((0, 1.5, 9.0), (0, 1.5, 6.6), 0.2, 0.02, iron)
    tilt = 7
    # a beam short enough that both pans stay inside the square the wide layout keeps
    kit.box((0, 1.5, 6.5), (3.8, 0.16, 0.22), bronze, rotation=(0, tilt, 0))
    kit.sphere((0, 1.5, 6.5), 0.22, bronze, segments=16)
    for sx in (-1, 1):
        ex = sx * 1.85 * math.cos(math.radians(tilt))
        ez = 6.5 - sx * 1.85 * math.sin(math.radians(tilt))
        pan_z = ez - 3.2
        for k in range(3):
            a = 2 * math.pi * k / 3
            kit.chain((ex, 1.5, ez), (ex + 0.6 * math.cos(a), 1.5 + 0.6 * math.sin(a), pan_z + 0.1), 0.12, 0.012, iron)
        kit.lathe([(0.001, 0), (0.5, 0.02), (0.7, 0.12), (0.72, 0.16)], (ex, 1.5, pan_z), bronze, segments=32)
        if sx == -1:
            kit.rock((ex, 1.5, pan_z + 0.22), (0.55, 0.55, 0.25), kit.metal("#4a5a3a", 0.7, patina=1.0,
                                                                             patina_colour="#3a6a50"), detail=3,
                     rough=0.15)
    kit.point((0.6, -2.5, 1.8), LANTERN, 110, 0.1)
    kit.spot((0, 1.5, 8.8), (0, 1.5, 2), "#a8c8b8", 1500, 35, 0.6)
    kit.camera((0.4, -2.9, 2.3), (0, 1.5, 4.2), lens=20)


def bindery():
    """Screw presses standing in a row like gallows, a vat of glue as big as a bathtub full of seawater,
    something long and dark coiled in it, an eye the size of a coin opening in the murk."""
    kit.fog(0.06, "#80806a", 0.45, centre=(0, 2, 2), size=(10, 10, 6))
    wall = kit.stone("#33302a", "#100e0c", 1.2, 0.8, 0.4, blocks=0.7)
    floor(0, (10, 10), kit.stone("#2e2a22", "#0e0c0a", 1.4, 0.6, 0.3, wet=0.5, blocks=1.0), centre=(0, 2))
    room_walls(-4, 4, -3, 5, 0, 4.5, wall, skip=("front",))
    wood = kit.matte("#3a2414", 0.6, bump=0.3, scale=8)
    iron = kit.metal("#2e2a26", 0.5, rust=0.7)
    for k in range(4):
        x = -2.8 + k * 1.4
        y = 3.6
        for sx in (-1, 1):
            kit.box((x + sx * 0.45, y, 1.2), (0.16, 0.4, 2.4), wood)
        kit.box((x, y, 2.45), (1.2, 0.45, 0.22), wood)
        kit.cylinder((x, y, 1.8), 0.05, 1.2, iron, segments=10)
        kit.box((x, y, 1.15), (0.8, 0.42, 0.1), wood)
        kit.box((x, y, 0.6), (0.95, 0.45, 0.08), wood)
        kit.cylinder((x, y, 2.65), 0.03, 0.9, iron, rotation=(0, 90, 0), segments=8)
    # the book clamped in the nearest press, and its drawer
    kit.box((-2.8, 3.6, 1.0), (0.5, 0.35, 0.2), kit.matte("#5a3a22", 0.6))
    kit.box((-2.8, 3.4, 0.35), (0.7, 0.1, 0.25), wood)
    # the glue vat and the coiled eel
    kit.box((1.6, 0.8, 0.45), (2.2, 1.2, 0.9), wood, bevel=0.04)
    kit.box((1.6, 0.8, 0.86), (2.0, 1.0, 0.02), kit.water("#0e120c", 0.05, 0.1))
    eel = kit.matte("#0c0e0a", 0.25, 0.6)
    for k in range(3):
        kit.torus((1.6 + 0.1 * k, 0.8, 0.83), 0.3 + 0.1 * k, 0.06, eel, major_seg=24, minor_seg=8, arc=300,
                  rotation=(0, 0, 60 * k))
    kit.sphere((1.15, 0.55, 0.88), 0.03, kit.emission("#e8d070", 6.0), segments=10, scale=(1, 1, 0.6))
    kit.point((1.15, 0.5, 1.0), "#e8d070", 1.0, 0.05)
    kit.point((-0.6, -2.4, 1.8), LANTERN, 90, 0.1)
    kit.spot((0, 2, 4.3), (0, 2.5, 0), "#a8b8a8", 500, 45, 0.7)
    kit.camera((-0.4, -2.4, 1.8), (0.4, 2.6, 0.9), lens=22)


def flooded_stacks():
    """A drowned forest of shelves standing in black water with only their top rows clear, each row
    numbered in brass going away into the dark; the lantern's trembling path across the water."""
    kit.fog(0.06, "#6a8070", 0.5, centre=(0, 10, 3), size=(16, 30, 10))
    wood = kit.matte("#2a1a10", 0.7, bump=0.2, scale=6)
    books = book_spines("#4a3420", "#140c06", 0.8)
    flood(0.0, (20, 40), centre=(0, 14), colour="#020404", rough=0.04, ripple=0.12, scale=0.8)
    brass = kit.metal("#b08a40", 0.3, patina=0.2)
    words = ["ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"]
    for k in range(9):
        y = 2.0 + k * 2.6
        for sx in (-1, 1):
            kit.box((sx * 2.4, y, -0.6), (3.6, 0.6, 2.0), wood)
            kit.box((sx * 2.4, y, 0.25), (3.4, 0.5, 0.4), books)
            kit.box((sx * 2.4, y, 0.5), (3.6, 0.62, 0.05), wood)
        # the row's number in brass on the front of its right shelf, by the aisle of water
        kit.text(words[k], (1.1, y - 0.33, 0.3), 0.14, brass, rotation=(90, 0, 0), extrude=0.003)
    floating_pages((0, 4), 0.5, 4, 0.0)
    # the lantern low over the water, so that it lays a trembling path down the aisle
    kit.point((0.3, -1.6, 1.2), "#ffb860", 220, 0.1)
    # a faint cold light from far above: enough to show the rows, not enough to whiten the water
    kit.area((0, 12, 6), (0, 12, 0), "#7a9a98", 420, 8, 26, seen=False)
    kit.point((0, 24, 0.6), "#2fb070", 8, 0.6, fog=True, glint=False)
    # low over the water and narrow, so the numbered rows fill the frame rather than the dark above
    kit.camera((0.2, -1.6, 1.5), (0, 10, -0.2), lens=30)


def index_well():
    """An iron shaft through the Archive floor; chains from a great wheel overhead hung with bronze index
    plates like the leaves of a metal tree; a little stack of coins left on the nearest plate."""
    kit.fog(0.07, "#6a7a70", 0.4, centre=(0, 2, 0), size=(10, 10, 24))
    iron = kit.metal("#2a2622", 0.5, rust=0.8)
    bronze = kit.metal("#8a6a34", 0.3, patina=0.6)
    wall = kit.stone("#2e2c26", "#0e0d0b", 1.0, 0.7, 0.4, blocks=0.7)
    kit.lathe([(2.2, -14), (2.2, 0.0)], (0, 2.5, 0), iron, segments=40)
    kit.lathe([(2.2, 0.0), (4.0, 0.0)], (0, 2.5, 0), kit.stone("#2e2a22", "#0e0c0a", 1.2, 0.6, 0.3, blocks=1.0),
              segments=40)
    kit.torus((0, 2.5, 6.0), 1.6, 0.1, iron, major_seg=40, minor_seg=8)
    for k in range(8):
        a = 2 * math.pi * k / 8
        kit.cylinder((0.8 * math.cos(a), 2.5 + 0.8 * math.sin(a), 6.0), 0.04, 1.6, iron, rotation=(0, 90, math.degrees(a)),
                     segments=6)
    for k in range(9):
        a = 2 * math.pi * k / 9 + 0.3
        cx, cy = 1.3 * math.cos(a), 2.5 + 1.3 * math.sin(a)
        kit.chain((cx, cy, 6.0), (cx, cy, -9.0), 0.2, 0.015, iron)
        for j in range(10):
            z = 5.0 - j * 1.4 + rnd(-0.3, 0.3)
            kit.box((cx, cy, z), (0.35, 0.03, 0.5), bronze, rotation=(rnd(-10, 10), 0, rnd(0, 180)))
    # the nearest plate and its little stack of coins
    kit.box((-0.2, 1.0, 0.3), (0.5, 0.5, 0.03), bronze, rotation=(4, 0, 20))
    for k in range(6):
        kit.cylinder((-0.2 + rnd(-0.01, 0.01), 1.0, 0.34 + k * 0.013), 0.045, 0.011, kit.metal("#c8c8c8", 0.35),
                     segments=16)
    # the grille at the lip
    for k in range(9):
        kit.cylinder((-1.8 + k * 0.45, 0.35, 0.35), 0.015, 0.7, iron, segments=6)
    kit.cylinder((0, 0.35, 0.7), 0.015, 3.8, iron, rotation=(0, 90, 0), segments=6)
    kit.point((0.4, -1.6, 2.2), LANTERN, 90, 0.1)
    kit.point((0, 2.5, -12), "#3f9080", 120, 1.0, fog=True)
    kit.camera((0.3, -1.2, 2.6), (0, 2.7, -3.0), lens=20)


def archivists_study():
    """A dry, lamp-lit, impossibly tidy study; at a high desk the Keeper of the Books, her hair floating as if
    under water, ink running from her fingertips onto the page."""
    import people
    kit.fog(0.05, "#8a7a5a", 0.4, centre=(0, 1, 2), size=(8, 8, 5))
    wall = kit.stone("#3a3026", "#14100c", 1.2, 0.8, 0.3, blocks=0.0)
    floor(0, (8, 8), kit.matte("#2a1c12", 0.5, bump=0.2, scale=6), centre=(0, 1))
    room_walls(-3, 3, -3, 3, 0, 3.6, wall, skip=("front",))
    wood = kit.matte("#3a2414", 0.5, bump=0.2, scale=10)
    books = book_spines("#6a3a22", "#2a140a", 0.1)
    for sx in (-1, 1):
        shelf_stack(sx * 2.7, -2.0, 2.6, 0, 6, 0.5, 0.5, wood, books, facing=-sx)
    # the desk and the Keeper
    kit.box((0.3, 1.6, 1.2), (1.4, 0.8, 0.08), wood, rotation=(-15, 0, 0))
    for sx in (-1, 1):
        kit.box((0.3 + sx * 0.62, 1.6, 0.6), (0.08, 0.7, 1.2), wood)
    kit.box((0.2, 1.55, 1.26), (0.7, 0.5, 0.02), kit.matte("#9a8a68", 0.6))
    gown = kit.matte("#1a2a30", 0.5, 0.3, bump=0.2, scale=10)
    skin = kit.skin("#5f6d68", 0.5)
    kit.lathe([(0.001, 0), (0.3, 0), (0.26, 0.6), (0.2, 1.2), (0.2, 1.45), (0.08, 1.55), (0.001, 1.55)],
              (0.3, 2.3, 0), gown, segments=24)
    # she faces the desk and the viewer (-Y), her head bent over the page
    hair_mat = kit.matte("#2a2420", 0.6)
    root = people.portrait_head((0.3, 2.25, 1.72), skin, "#4e4a4a", tilt=18, jaw=0.88, cheek=1.1, age=0.5,
                                eye_colour="#1a5a5a", brow_mat=hair_mat)
    people.hair(root, hair_mat, "long")
    # her hair floats out around her head as if she were still under water: a soft dark cloud whose
    # edges thin out to nothing, in a few drifting masses
    def build_drift():
        b = kit.Nodes("hairdrift")
        lw = b.n("ShaderNodeLayerWeight", {"Blend": 0.6})
        fac = b.math("POWER", lw.outputs["Facing"], 0.6)
        streak = b.n("ShaderNodeTexWave", {"Scale": 18.0, "Distortion": 4.0}, wave_type="BANDS")
        b.link(b.pos(), streak.inputs["Vector"])
        fac = b.math("MULTIPLY", fac, b.math("ADD", 0.55, b.math("MULTIPLY", streak.outputs["Fac"], 0.45)))
        tr = b.n("ShaderNodeBsdfTransparent")
        dif = b.principled(base="#1e1814", rough=0.7, spec=0.3)
        mixs = b.n("ShaderNodeMixShader")
        b.link(b.math("SUBTRACT", 1.0, fac, True), mixs.inputs[0])
        b.link(tr.outputs[0], mixs.inputs[1])
        b.link(dif.outputs[0], mixs.inputs[2])
        return b.finish(mixs)
    drift = kit.cached(("hairdrift",), build_drift)
    for k, (dx, dz, sx_, sz, tilt) in enumerate(((0.0, 0.12, 0.26, 0.16, 0), (-0.14, 0.04, 0.16, 0.2, 30),
                                                 (0.15, 0.06, 0.17, 0.19, -35), (-0.2, -0.08, 0.12, 0.16, 55),
                                                 (0.2, -0.06, 0.12, 0.15, -50))):
        lock = kit.sphere((0.3 + dx, 2.34, 1.76 + dz), 1.0, drift, segments=24, scale=(sx_, 0.09, sz))
        lock.rotation_euler = (0, math.radians(tilt), 0)
    for sx in (-1, 1):
        kit.cylinder((0.3 + sx * 0.16, 1.98, 1.35), 0.045, 0.42, gown, rotation=(60, 0, 0), segments=10)
        kit.sphere((0.3 + sx * 0.14, 1.78, 1.29), 0.035, skin, segments=10)
    ink = kit.matte("#050505", 0.1, 0.8)
    for k in range(3):
        kit.cylinder((0.16 + k * 0.02, 1.76, 1.2), 0.004, 0.14, ink, segments=5)
    # the desk lamp at the far corner, held low so that her face takes it softly
    kit.lantern_glow((1.05, 1.75, 1.53), "#ffc070", 16, 0.025)
    kit.cylinder((1.05, 1.75, 1.33), 0.05, 0.06, kit.metal("#8a6a34", 0.35), segments=16)
    kit.cylinder((1.05, 1.75, 1.56), 0.11, 0.12, kit.matte("#4a3218", 0.6), segments=20, radius2=0.06, cap=False)
    kit.point((-0.8, -1.6, 1.8), LANTERN, 30, 0.1)
    # the study's own lamps, out of sight, light the ranks of ledgers as brightly as her face
    for sx in (-1, 1):
        kit.area((sx * 1.2, 0.0, 3.3), (sx * 2.7, 0.4, 1.3), "#ffc88a", 90, 1.2, seen=False)
    kit.camera((0.0, 0.0, 1.75), (0.3, 2.2, 1.55), lens=30)


def sealed_stair():
    """A door of hammered bronze shaped like a single open page, ruled columns and a space for a signature
    with a round thumb-sized hollow, a slot above it as long as a ledger's spine, warm air at its edges."""
    kit.fog(0.06, "#8a7a60", 0.5, centre=(0, 1, 2), size=(7, 7, 6))
    wall = kit.stone("#34302a", "#100e0c", 1.0, 0.7, 0.4, blocks=0.7)
    floor(0, (8, 8), kit.stone("#2e2a22", "#0e0c0a", 1.2, 0.6, 0.3, wet=0.4, blocks=1.0), centre=(0, 1))
    room_walls(-2.5, 2.5, -3, 2.5, 0, 4.5, wall, skip=("front",))
    bronze = kit.metal("#8a6a34", 0.28, patina=0.45, scale=6)
    dark_bronze = kit.metal("#4a3818", 0.4, patina=0.3)
    # the page of bronze filling a pointed opening
    kit.box((0, 2.2, 1.6), (1.8, 0.12, 3.2), bronze, bevel=0.04)
    for k in range(4):
        kit.box((-0.6 + k * 0.4, 2.13, 1.9), (0.02, 0.02, 2.2), dark_bronze)
    for r in range(14):
        kit.box((0, 2.13, 0.85 + r * 0.16), (1.5, 0.015, 0.012), dark_bronze)
    kit.box((0, 2.13, 0.55), (1.2, 0.02, 0.02), dark_bronze)
    kit.cylinder((0.35, 2.15, 0.62), 0.045, 0.02, kit.matte("#0a0806", 0.5), rotation=(90, 0, 0), segments=16)
    kit.box((0, 2.13, 3.05), (0.9, 0.03, 0.08), kit.matte("#050403", 0.6))
    # warm air at the edges: a thin line of light around the door
    for loc, size in (((0, 2.25, 3.22), (1.8, 0.02, 0.02)), ((-0.91, 2.25, 1.6), (0.02, 0.02, 3.2)),
                      ((0.91, 2.25, 1.6), (0.02, 0.02, 3.2))):
        kit.box(loc, size, kit.emission("#ff9a50", 2.5))
    kit.point((0, 2.6, 1.6), "#ff9a50", 40, 0.5, fog=True)
    kit.arch_ring((0, 2.1, 3.3), 2.2, 0.4, 0.5, wall, stones=11)
    kit.point((1.2, -1.8, 1.6), LANTERN, 35, 0.1)
    kit.camera((0.3, -1.9, 1.55), (0, 2.2, 1.7), lens=24)


# ------------------------------------------------------------------ chapter three

def coin_floor():
    """Stone paved with coins pressed edge to edge: a Voronoi of gold, silver and copper discs."""
    def build():
        b = kit.Nodes("coins")
        p = b.pos()
        vor = b.n("ShaderNodeTexVoronoi", {"Scale": 22.0, "Randomness": 0.6}, feature="F1")
        b.link(p, vor.inputs["Vector"])
        edge = b.n("ShaderNodeTexVoronoi", {"Scale": 22.0, "Randomness": 0.6}, feature="DISTANCE_TO_EDGE")
        b.link(p, edge.inputs["Vector"])
        col = b.ramp(vor.outputs["Color"], [(0.0, "#8a5a2a"), (0.4, "#a88a40"), (0.7, "#8a8a84"), (1.0, "#c8a040")])
        gap = b.math("LESS_THAN", edge.outputs["Distance"], 0.08)
        base = b.mix(gap, col.outputs[0], "#0c0a06")
        rim = b.math("POWER", b.math("SUBTRACT", 1.0, b.math("MULTIPLY", edge.outputs["Distance"], 4.0), True), 3.0)
        return b.finish(b.principled(base=base, metal=b.math("SUBTRACT", 0.8, gap), rough=0.35,
                                     normal=b.bump(b.math("SUBTRACT", 1.0, rim), 0.5, 0.01)))
    return kit.cached(("coins",), build)


def coin_stair():
    """A stair winding down through living rock, every step paved with coins of drowned kingdoms worn
    smooth, a sea-green glow rising from below."""
    kit.fog(0.07, "#5aa088", 0.5, centre=(0, 2, 0), size=(10, 12, 14))
    rock = kit.stone("#2e302a", "#0c0d0b", 0.8, 0.7, 0.6, wet=0.4)
    coins = coin_floor()
    # the stair curves down to the right around a centre at (R, 0)
    R = 5.0
    for i in range(24):
        a = math.radians(180 - i * 5.5)
        z = -i * 0.2
        cx, cy = R + R * math.cos(a), R * math.sin(a)
        rot = math.degrees(a)
        kit.box((cx, cy, z - 0.05), (1.8, 0.5, 0.1), coins, rotation=(0, 0, rot))
        kit.box((cx, cy, z - 0.6), (1.8, 0.5, 1.0), rock, rotation=(0, 0, rot))
        for side, off in ((-1, 1.3), (1, -1.3)):
            wx, wy = R + (R + off) * math.cos(a), (R + off) * math.sin(a)
            kit.box((wx, wy, z + 1.3), (0.8, 0.62, 3.2), rock, rotation=(0, 0, rot))
        kit.box((cx, cy, z + 2.6), (3.4, 0.62, 0.4), rock, rotation=(0, 0, rot))
    # loose coins by the wall, some gold
    for _ in range(12):
        kit.cylinder((0.9 + rnd(-0.1, 0.1), rnd(0.3, 2.0), rnd(-0.45, -0.2)), 0.03, 0.006, kit.metal("#d8a440", 0.25),
                     rotation=(rnd(-20, 20), rnd(-20, 20), 0), segments=12)
    kit.point((R + R * math.cos(math.radians(60)), R * math.sin(math.radians(60)), -4.0), SEA_GLOW, 250, 1.0, fog=True)
    kit.point((R + R * math.cos(math.radians(90)), R * math.sin(math.radians(90)), -3.0), SEA_GLOW, 60, 0.6)
    kit.point((0.3, -0.9, 1.3), LANTERN, 40, 0.1)
    kit.camera((0.1, -1.2, 1.5), (1.6, 4.0, -1.0), lens=20, fill=10)


def brass_clerk(x, y, z, mat, bend=30):
    """A brass clerk at his desk, frozen mid-stroke."""
    kit.box((x, y + 0.35, z + 0.75), (0.8, 0.5, 0.05), kit.matte("#2e1e12", 0.6), rotation=(-10, 0, 0))
    kit.box((x, y + 0.35, z + 0.37), (0.7, 0.45, 0.74), kit.matte("#24180e", 0.7))
    kit.cylinder((x, y - 0.05, z + 0.5), 0.14, 0.2, mat, segments=12)
    kit.cylinder((x, y + 0.02, z + 0.85), 0.15, 0.55, mat, segments=14, radius2=0.12, rotation=(bend, 0, 0))
    kit.sphere((x, y + 0.2, z + 1.2), 0.11, mat, segments=14, scale=(0.85, 0.9, 1.1))
    for sx in (-1, 1):
        kit.cylinder((x + sx * 0.16, y + 0.22, z + 0.92), 0.035, 0.36, mat, rotation=(70, 0, 0), segments=8)


def counting_house():
    """A long low room of desks in rows under hanging lamps of green glass, a brass clerk frozen at every
    desk, the chief clerk's desk on a dais at the head, an arch beyond on a hall of pillars."""
    kit.fog(0.03, "#5a8a70", 0.5, centre=(0, 10, 2), size=(14, 28, 6))
    wall = kit.stone("#2e2c26", "#0e0d0b", 1.0, 0.7, 0.4, blocks=0.8)
    floor(0, (14, 28), kit.stone("#2e2a22", "#0e0c0a", 1.2, 0.5, 0.3, wet=0.3, blocks=1.0), centre=(0, 10))
    room_walls(-6, 6, -3, 22, 0, 3.6, wall, skip=("front",))
    kit.box((0, 9.5, 3.8), (13, 26, 0.4), wall)
    brass = kit.metal("#a07a3a", 0.3, patina=0.35)
    green = kit.glass("#40ff90", 0.7, 0.2)
    for row in range(6):
        for col in range(4):
            x = -4.2 + col * 2.8
            y = 1.0 + row * 2.6
            brass_clerk(x, y, 0.0, brass, bend=rnd(15, 40))
            if col % 2 == 0:
                lx = x + 1.4
                kit.chain((lx, y + 0.3, 3.6), (lx, y + 0.3, 2.55), 0.1, 0.008, brass)
                kit.sphere((lx, y + 0.3, 2.45), 0.13, green, segments=14, scale=(1, 1, 0.8))
                kit.point((lx, y + 0.3, 2.3), "#60e8a0", 14, 0.12, fog=True)
    kit.box((0, 18.5, 0.25), (4, 2.5, 0.5), wall, bevel=0.04)
    kit.box((0, 18.6, 1.2), (1.8, 0.8, 1.0), kit.matte("#2a1a10", 0.6))
    kit.arch_ring((0, 21.9, 0.0), 3.0, 0.5, 0.6, wall, stones=11)
    kit.box((0, 22.2, 0.8), (2.8, 0.3, 1.6), kit.emission("#1a4a3a", 0.8))
    kit.point((0.6, -2.0, 1.9), LANTERN, 110, 0.1)
    kit.camera((0.6, -2.2, 2.6), (0, 14, 0.4), lens=22)


def glow_pool(colour, strength):
    """A soft round glow on water where a shaft of light touches it: bright in the middle, fading out."""
    def build():
        b = kit.Nodes("glowpool")
        tc = b.n("ShaderNodeTexCoord")
        grad = b.n("ShaderNodeTexGradient", gradient_type="SPHERICAL")
        b.link(tc.outputs["Object"], grad.inputs["Vector"])
        fall = b.math("POWER", grad.outputs["Fac"], 2.0)
        em = b.n("ShaderNodeEmission", {"Color": kit.hexrgb(colour)})
        b.link(b.math("MULTIPLY", fall, strength), em.inputs["Strength"])
        tr = b.n("ShaderNodeBsdfTransparent")
        mixs = b.n("ShaderNodeMixShader")
        b.link(fall, mixs.inputs[0])
        b.link(tr.outputs[0], mixs.inputs[1])
        b.link(em.outputs[0], mixs.inputs[2])
        return b.finish(mixs)
    return kit.cached(("glowpool", colour, strength), build)


def hall_of_pillars():
    """A flooded forest of stone columns thicker than oaks rising into the dark, thin shafts of daylight
    falling through cracks and standing in the air like spears, green where they touch the water; a
    causeway of stepping-stones; a carved face with its ear turned outward on the nearest pillar; at the
    far end a great round door lit green from within."""
    kit.fog(0.09, "#8ab0a0", 0.65, centre=(0, 16, 9), size=(30, 44, 22))
    stone = kit.stone("#454a42", "#141714", 0.9, 0.6, 0.5, wet=0.5, waterline=0.6, tide_band=1.6)
    kit.plane((0, 16, 0.0), (40, 50), kit.water("#03110f", 0.03, 0.06))
    kit.box((0, 16, 20.5), (40, 50, 1.0), stone)
    for gx in range(-3, 4):
        for gy in range(0, 7):
            x = gx * 4.2 + (1.3 if gy % 2 else 0)
            y = 2.0 + gy * 5.0
            if abs(x) < 1.8:
                continue
            kit.cylinder((x, y, 10), 0.95, 20.0, stone, segments=28)
    # the causeway of stepping-stones
    for k in range(16):
        kit.block((rnd(-0.2, 0.2), 1.0 + k * 2.1, -0.05), (1.1, 1.1, 0.4), stone)
    # shafts of daylight through cracks in the vault, each leaving a green glow where it meets the water
    for x, y in ((-3.2, 9.0), (2.6, 13.5), (-1.2, 20.5), (4.6, 25.0), (-5.5, 29.0)):
        kit.spot((x, y, 19.4), (x + 0.8, y - 1.5, 0), "#e4f4ec", 40000, 4.5, 0.25, radius=0.02)
        pool = kit.cylinder((x + 0.8, y - 1.5, 0.01), 1.0, 0.002, glow_pool(SEA_GLOW, 2.5), segments=24)
        pool.visible_shadow = False
    # the nearest pillar, and the face carved on it just above the water, its ear turned outward
    kit.cylinder((-2.6, 4.2, 10), 0.95, 20.0, stone, segments=28)
    carved = kit.stone("#5a5c52", "#1c1e1a", 2.0, 0.65, 0.6, wet=0.4)
    import people
    # the face looks out toward the causeway; its centre sits inside the pillar so only the face stands out
    people.head((-2.26, 3.53, 1.35), carved, scale=3.2, turn=27, eyes_open=False, jaw=0.9, brow=1.4,
                brow_mat=carved, lips="#4a4c44")
    kit.sphere((-1.75, 3.74, 1.35), 0.16, carved, segments=16, scale=(0.45, 0.8, 1.25))
    kit.spot((0.2, 1.0, 3.2), (-2.0, 3.6, 1.3), "#ffc070", 120, 25, 0.6, fog=False)
    # the great round door far off, lit green from within
    kit.torus((0, 38.5, 3.0), 2.8, 0.3, kit.metal("#4a6a4a", 0.3, patina=1.0), rotation=(90, 0, 0), major_seg=48)
    kit.cylinder((0, 38.7, 3.0), 2.8, 0.2, kit.metal("#24382c", 0.4, patina=0.8), rotation=(90, 0, 0), segments=48)
    # the green light comes from within: a thin ring where the door meets its frame
    kit.torus((0, 38.45, 3.0), 2.55, 0.05, kit.emission("#3fe0a0", 3.0), rotation=(90, 0, 0), major_seg=48)
    kit.point((0, 37.0, 3.0), "#3fc090", 200, 1.5, fog=True)
    # a faint cold light from the cracks overall, so the pillars stand out against the dark
    kit.area((0, 16, 19.8), (0, 16, 0), "#8aa8a0", 500, 20, 40, seen=False)
    kit.point((-0.6, -1.2, 1.5), LANTERN, 80, 0.1)
    kit.camera((0.3, -1.6, 1.7), (0.0, 20, 3.6), lens=22)


def orrery_of_tides():
    """An orrery filling a domed room: silver moons on long bronze arms, each dragging a wheel of carved
    waves, turning out of step, the empty socket of the hub at its centre."""
    kit.fog(0.05, "#8a9a90", 0.5, centre=(0, 3, 3), size=(14, 14, 10))
    wall = kit.stone("#2e2c28", "#0e0d0b", 1.0, 0.7, 0.4, blocks=0.8)
    kit.cylinder((0, 3, -0.25), 6.5, 0.5, kit.stone("#2e2a22", "#0e0c0a", 1.2, 0.5, 0.3, blocks=1.0), segments=48)
    kit.lathe([(6.0, 0), (6.0, 3.5)], (0, 3, 0), wall, segments=64)
    kit.dome((0, 3, 3.5), 6.0, wall, segments=48)
    bronze = kit.metal("#8a6a34", 0.3, patina=0.4)
    silver = kit.metal("#c8ccd0", 0.2)
    kit.cylinder((0, 3, 0.7), 0.35, 1.4, bronze, segments=24)
    kit.torus((0, 3, 1.45), 0.3, 0.06, bronze, major_seg=24)
    kit.cylinder((0, 3, 1.48), 0.12, 0.1, kit.matte("#000000", 1.0), segments=16)
    for k in range(11):
        a = 2 * math.pi * k / 11 + rnd(-0.2, 0.2)
        length = rnd(1.8, 4.5)
        z = 1.5 + rnd(0.0, 1.8)
        ex, ey = length * math.cos(a), 3 + length * math.sin(a)
        kit.cylinder((ex / 2, (3 + ey) / 2, z), 0.03, length, bronze, rotation=(0, 90, math.degrees(a)), segments=8)
        kit.sphere((ex, ey, z + 0.25), rnd(0.12, 0.25), silver, segments=20)
        wheel = kit.torus((ex * 0.85, 3 + (ey - 3) * 0.85, z - 0.25), 0.3, 0.04, bronze, major_seg=24, minor_seg=6,
                          rotation=(90, 0, math.degrees(a) + 90))
        for j in range(8):
            b = 2 * math.pi * j / 8
            kit.sphere((ex * 0.85 + 0.3 * math.cos(b) * math.cos(a + math.pi / 2), 3 + (ey - 3) * 0.85 +
                        0.3 * math.cos(b) * math.sin(a + math.pi / 2), z - 0.25 + 0.3 * math.sin(b)), 0.05, bronze,
                       segments=6)
    kit.text("THE LONG EBB", (0, 8.7, 4.4), 0.35, kit.metal("#b08a40", 0.3), rotation=(90, 0, 180))
    kit.point((0.6, -2.4, 2.0), LANTERN, 90, 0.1)
    kit.spot((0, 3, 9.0), (0, 3, 0), "#c8d8d0", 1500, 40, 0.7)
    kit.camera((0.8, -2.6, 2.6), (0, 3.4, 1.6), lens=22)


def strongroom_gallery():
    """A long corridor of iron doors, each with a number and a brass plate naming a depositor, most rusted
    into the walls; one, marked with crossed keys, swollen and bulging outward; the last door ajar."""
    kit.fog(0.05, "#7a8a80", 0.45, centre=(0, 10, 2), size=(8, 26, 6))
    wall = kit.stone("#30302a", "#0e0e0c", 1.0, 0.7, 0.4, blocks=0.6, waterline=0.4)
    floor(0, (8, 26), kit.stone("#2e2c26", "#0e0d0b", 1.2, 0.5, 0.3, wet=0.8, blocks=1.0), centre=(0, 10))
    room_walls(-1.8, 1.8, -3, 22, 0, 3.4, wall, skip=("front",))
    kit.barrel_vault((0, 9.5, 3.4), 3.6, 25, wall, thickness=0.3)
    rust = kit.metal("#3a2a20", 0.6, rust=0.9)
    brass = kit.metal("#b08a40", 0.3, patina=0.3)
    for side in (-1, 1):
        for k in range(8):
            y = 0.5 + k * 2.6
            bulge = side == 1 and k == 2
            kit.box((side * 1.75, y, 1.2), (0.12 + (0.2 if bulge else 0), 1.3, 2.3), rust, bevel=0.03)
            if bulge:
                kit.sphere((side * 1.62, y, 1.2), 0.7, rust, segments=20, scale=(0.3, 0.9, 1.4))
                for dx in (-0.15, 0.15):
                    kit.box((side * 1.45, y + dx, 2.2), (0.02, 0.04, 0.3), brass, rotation=(45 if dx > 0 else -45, 0, 0))
            for r in range(4):
                kit.box((side * 1.68, y, 0.3 + r * 0.6), (0.04, 1.3, 0.06), rust)
            kit.box((side * 1.68, y, 2.0), (0.02, 0.4, 0.15), brass)
    # the last door ajar, faint green-gold beyond
    kit.box((0, 21.7, 1.2), (2.0, 0.12, 2.4), kit.emission("#8a7a30", 0.8))
    kit.box((-0.5, 21.2, 1.2), (0.12, 1.2, 2.4), rust, rotation=(0, 0, 25))
    kit.point((0.3, 20.8, 1.0), "#d8b050", 30, 0.4)
    kit.point((0.4, -2.0, 1.6), LANTERN, 60, 0.1)
    kit.camera((0.3, -2.2, 1.6), (0, 18, 1.2), lens=22)


def see_through_water(tint="#c89a40", depth_tint=0.35):
    """Still water you can see into: a mirror at grazing angles, clear where you look down into it.

    Built from a transparent and a glossy shader so that the lamps still light what lies under it
    (a refracting surface would leave the bottom black without caustics)."""
    def build():
        b = kit.Nodes("seethrough")
        n = b.noise(1.2, 3.0, 0.5)
        normal = b.bump(n.outputs["Fac"], 0.04, 0.02)
        fres = b.n("ShaderNodeFresnel", {"IOR": 1.33})
        b.link(normal, fres.inputs["Normal"])
        clear = b.n("ShaderNodeBsdfTransparent")
        col = kit.hexrgb(tint)
        clear.inputs["Color"].default_value = tuple(1.0 - depth_tint * (1.0 - c) for c in col[:3]) + (1.0,)
        gloss = b.n("ShaderNodeBsdfGlossy", {"Roughness": 0.03})
        b.link(normal, gloss.inputs["Normal"])
        mixs = b.n("ShaderNodeMixShader")
        b.link(b.math("ADD", fres.outputs[0], 0.04), mixs.inputs[0])
        b.link(clear.outputs[0], mixs.inputs[1])
        b.link(gloss.outputs[0], mixs.inputs[2])
        return b.finish(mixs)
    return kit.cached(("seethrough", tint, depth_tint), build)


def gold_drift():
    """Coins lying loose in drifts: a Voronoi of gold discs, a few of silver and copper."""
    def build():
        b = kit.Nodes("golddrift")
        p = b.pos()
        vor = b.n("ShaderNodeTexVoronoi", {"Scale": 26.0, "Randomness": 0.9}, feature="F1")
        b.link(p, vor.inputs["Vector"])
        edge = b.n("ShaderNodeTexVoronoi", {"Scale": 26.0, "Randomness": 0.9}, feature="DISTANCE_TO_EDGE")
        b.link(p, edge.inputs["Vector"])
        col = b.ramp(vor.outputs["Color"], [(0.0, "#7a4e1c"), (0.15, "#c8962e"), (0.8, "#e0b048"),
                                            (1.0, "#9a9890")])
        gap = b.math("LESS_THAN", edge.outputs["Distance"], 0.1)
        base = b.mix(gap, col.outputs[0], "#140c04")
        rim = b.math("POWER", b.math("SUBTRACT", 1.0, b.math("MULTIPLY", edge.outputs["Distance"], 5.0), True), 2.0)
        return b.finish(b.principled(base=base, metal=b.math("SUBTRACT", 0.85, gap), rough=0.3,
                                     normal=b.bump(b.math("SUBTRACT", 1.0, rim), 0.6, 0.01)))
    return kit.cached(("golddrift",), build)


def drowned_treasury():
    """A vaulted chamber half full of water and, under the water, gold in drifts like sand, heaped against the
    walls and rising in dunes toward an iron-bound chest on a plinth in deep water; the glow from the water
    lighting the ceiling gold; steps at the door with coins loose in the shallows."""
    kit.fog(0.04, "#a89060", 0.5, centre=(0, 5, 3.5), size=(12, 16, 7))
    wall = kit.stone("#34302a", "#100e0c", 1.0, 0.6, 0.4, blocks=0.8, waterline=1.2, tide_band=1.5)
    water_z = 0.9
    room_walls(-5, 5, -2, 11, -2, 6, wall, skip=("front",))
    kit.barrel_vault((0, 4.5, 6), 10, 13, wall, thickness=0.4)
    kit.box((0, 4.5, -2.2), (10, 13, 0.4), wall)

    def drifts(x, y):
        # heaped against the walls, a trough of deep water round the plinth, dunes between
        wall_heap = max(2.3 * math.exp(-(5.0 - abs(x)) / 1.6), 2.0 * math.exp(-(11.0 - y) / 1.6))
        dunes = 0.35 * math.sin(x * 1.3 + y * 0.7) + 0.25 * math.sin(y * 1.9 - x * 0.6)
        rise = 0.9 * math.exp(-((x / 3.2) ** 2 + ((y - 6.2) / 3.5) ** 2))
        trough = -1.0 * math.exp(-((x / 1.4) ** 2 + ((y - 6.2) / 1.4) ** 2))
        shallows = 1.5 * math.exp(-((y + 0.2) / 1.0) ** 2)
        return -0.9 + wall_heap + dunes + rise + trough + shallows
    kit.heightfield(-4.98, 4.98, -0.6, 10.98, 60, 70, drifts, gold_drift())
    kit.plane((0, 4.5, water_z), (10, 13), see_through_water("#6a8a50", 0.55))
    # steps at the door going down into the water
    stone = kit.stone("#3a362e", "#12100e", 1.2, 0.5, 0.4, wet=1.0)
    kit.stairs((0, -2.2, 1.5), (0, 1), 4, -0.22, 0.45, 3.2, stone)
    # the plinth and the great iron-bound chest
    kit.box((0, 6.2, 0.0), (1.9, 1.5, 2.2), stone, bevel=0.04)
    wood = kit.matte("#3a2414", 0.7, bump=0.3, scale=12)
    iron = kit.metal("#2e2a26", 0.5, rust=0.7)
    kit.box((0, 6.2, 1.45), (1.8, 1.1, 0.7), wood, bevel=0.03)
    lid = kit.cylinder((0, 6.2, 1.8), 0.55, 1.8, wood, rotation=(0, 90, 0), segments=24)
    lid.scale = (1, 1, 0.5)
    for dx in (-0.75, -0.25, 0.25, 0.75):
        kit.box((dx, 6.2, 1.45), (0.1, 1.14, 0.74), iron)
        kit.torus((dx, 6.2, 1.8), 0.56, 0.04, iron, rotation=(0, 90, 0), major_seg=24, minor_seg=5, arc=180)
        kit.box((dx, 6.2, 1.8), (0.1, 0.02, 0.02), iron)
    kit.box((0, 5.63, 1.6), (0.26, 0.05, 0.3), iron)
    kit.torus((0, 5.6, 1.45), 0.08, 0.02, kit.metal("#b08a40", 0.3), rotation=(90, 0, 0), major_seg=16, minor_seg=5)
    # coins loose in the shallows by the door, and a few on the steps
    gold = kit.metal("#e0b048", 0.25)
    for _ in range(60):
        kit.cylinder((rnd(-1.6, 1.6), rnd(-0.6, 1.2), water_z - rnd(0.02, 0.2)), 0.035, 0.008, gold,
                     rotation=(rnd(-15, 15), rnd(-15, 15), 0), segments=12)
    # the glow of the gold through the water, thrown up onto the vault
    for x, y in ((-2.8, 3.0), (2.8, 4.0), (-2.2, 8.5), (2.4, 8.8), (0.0, 4.2)):
        kit.point((x, y, water_z - 0.4), "#ffb848", 55, 0.8, glint=False)
        kit.area((x, y, water_z + 0.05), (x, y, 6.0), "#ffb040", 220, 2.2, seen=False)
    kit.point((0.5, -2.4, 2.4), LANTERN, 110, 0.1)
    kit.spot((0.4, 2.0, 5.5), (0, 6.2, 1.5), "#ffd890", 70, 16, 0.5, fog=False)
    kit.camera((0.3, -2.6, 2.6), (0, 6.4, 0.9), lens=22)


def tide_wheel(x, y, z, radius, mat, rot):
    kit.torus((x, y, z), radius, 0.05, mat, rotation=(90, 0, 0), major_seg=32, minor_seg=6)
    for j in range(10):
        b = 2 * math.pi * j / 10 + rot
        kit.sphere((x + radius * math.cos(b), y - 0.02, z + radius * math.sin(b)), radius * 0.22, mat, segments=8,
                   scale=(1, 0.5, 0.6))
    kit.box((x, y - 0.04, z), (radius * 1.8, 0.06, 0.1), mat, rotation=(0, math.degrees(rot), 0))


def heart_door():
    """The great round door of green bronze twice a man's height at the end of the causeway, ringed with
    tide-locks, each a wheel of carved waves holding a bolt as thick as an arm; the water shivering in rings."""
    kit.fog(0.05, "#6aa090", 0.5, centre=(0, 4, 3), size=(16, 16, 10))
    stone = kit.stone("#2e322c", "#0d0f0d", 0.9, 0.6, 0.4, wet=0.6, waterline=0.5, blocks=0.8)
    kit.plane((0, 3, 0.0), (16, 16), kit.water("#031210", 0.02, 0.35, scale=2.5))
    kit.box((0, 9.5, 4), (16, 1.0, 10), stone)
    for k in range(5):
        kit.block((rnd(-0.15, 0.15), 0.0 + k * 1.8, -0.05), (1.1, 1.1, 0.4), stone)
    bronze = kit.metal("#3a4a34", 0.35, patina=0.9, patina_colour="#2a5a44")
    kit.cylinder((0, 8.9, 2.6), 2.6, 0.4, bronze, rotation=(90, 0, 0), segments=64)
    kit.torus((0, 8.7, 2.6), 2.6, 0.18, bronze, rotation=(90, 0, 0), major_seg=64)
    for k in range(8):
        a = 2 * math.pi * k / 8
        wx, wz = 1.75 * math.cos(a), 2.6 + 1.75 * math.sin(a)
        tide_wheel(wx, 8.62, wz, 0.45, bronze, rnd(0, 6.28))
        kit.cylinder((wx * 1.35, 8.65, 2.6 + (wz - 2.6) * 1.35), 0.12, 0.8, kit.metal("#6a7a6a", 0.3, patina=0.6),
                     rotation=(0, 90 - math.degrees(a), 0), segments=12)
    kit.box((0, 8.62, 1.2), (1.0, 0.04, 0.3), kit.metal("#8a7a50", 0.3))
    kit.box((0, 8.59, 1.15), (0.8, 0.01, 0.012), kit.matte("#0a0806", 0.6))
    # light leaking green around the rim
    kit.torus((0, 8.95, 2.6), 2.75, 0.03, kit.emission(SEA_GLOW, 2.0), rotation=(90, 0, 0), major_seg=64)
    kit.point((2.5, 6.5, 5.0), "#9ad0c0", 40, 1.0)
    kit.point((0.6, -1.4, 1.7), LANTERN, 90, 0.1)
    kit.camera((0.4, -1.8, 1.6), (0, 8.6, 2.4), lens=24)


def vault_heart():
    """A round chamber whose walls are the sea: a standing face of green water rising to a dome, fish
    hanging in it, the Tide Heart turning on a pillar of black stone, an iron ladder into a shaft behind."""
    kit.fog(0.03, "#3ab090", 0.6, centre=(0, 0, 4), size=(16, 16, 12))
    wall_water = kit.Nodes("seawall")

    def build():
        # deep water seen from inside: dark at the floor, paler toward the lit surface far above, with
        # the faint moving network of light that the surface throws down through it
        b = kit.Nodes("seawall")
        p = b.pos()
        sep = b.n("ShaderNodeSeparateXYZ")
        b.link(p, sep.inputs[0])
        n = b.noise(0.5, 2.0, 0.5)
        height = b.math("ADD", b.math("MULTIPLY", sep.outputs["Z"], 0.13), b.math("MULTIPLY", n.outputs["Fac"], 0.25))
        col = b.ramp(height, [(0.05, "#021511"), (0.45, "#0a4234"), (0.95, "#2a8a6e")]).outputs[0]
        net = b.n("ShaderNodeTexVoronoi", {"Scale": 2.2}, feature="DISTANCE_TO_EDGE")
        wobble = b.n("ShaderNodeVectorMath", operation="ADD")
        b.link(p, wobble.inputs[0])
        b.link(b.noise(1.5, 2.0, 0.5).outputs["Color"], wobble.inputs[1])
        b.link(wobble.outputs[0], net.inputs["Vector"])
        lines = b.math("MULTIPLY", b.math("LESS_THAN", net.outputs["Distance"], 0.012), b.math("MULTIPLY", height, 0.18))
        col = b.mix(lines, col, "#5ad8b0", "ADD")
        lw = b.n("ShaderNodeLayerWeight", {"Blend": 0.3})
        em = b.n("ShaderNodeEmission", {"Strength": 0.35})
        b.link(col, em.inputs["Color"])
        gl = b.principled(base="#021410", rough=0.05, spec=0.7, normal=b.bump(n.outputs["Fac"], 0.3, 0.1))
        mix = b.n("ShaderNodeMixShader")
        b.link(lw.outputs["Facing"], mix.inputs[0])
        b.link(em.outputs[0], mix.inputs[1])
        b.link(gl.outputs[0], mix.inputs[2])
        return b.finish(mix)
    del wall_water
    sea = kit.cached(("seawall",), build)
    kit.lathe([(6.0, -0.5), (6.0, 3.0)], (0, 0, 0), sea, segments=64)
    kit.dome((0, 0, 3.0), 6.0, sea, segments=64, rings=16)
    kit.cylinder((0, 0, -0.25), 6.0, 0.5, kit.stone("#1e2422", "#070908", 1.2, 0.4, 0.3, wet=0.8, blocks=1.0),
                  segments=48)
    fish = kit.matte("#0a1a16", 0.4)
    for _ in range(14):
        a = rnd(0, 6.28)
        r = rnd(5.6, 5.9)  # just inside the water's face, dark against its glow
        body_ob = kit.sphere((r * math.cos(a), r * math.sin(a), rnd(1.0, 5.0)), 0.28, fish, segments=12,
                             scale=(1.0, 0.28, 0.38))
        body_ob.rotation_euler = (0, 0, a + math.pi / 2)
        # a forked tail behind it, so that it reads as a fish and not as a stone
        tx, ty = math.cos(a + math.pi / 2) * 0.3, math.sin(a + math.pi / 2) * 0.3
        for tilt in (35, -35):
            fin = kit.sphere((body_ob.location.x - tx, body_ob.location.y - ty, body_ob.location.z), 0.14, fish,
                             segments=8, scale=(1.0, 0.15, 0.35))
            fin.rotation_euler = (math.radians(tilt), 0, a + math.pi / 2)
    black = kit.stone("#141616", "#050606", 1.5, 0.3, 0.3)
    kit.cylinder((0, 1.0, 0.6), 0.3, 1.2, black, segments=8)
    kit.box((0, 1.0, 1.25), (0.7, 0.7, 0.1), black)
    # kept well below white: the view transform bleaches anything much brighter than the sea wall
    kit.sphere((0, 1.0, 1.52), 0.17, kit.glass("#40ffc0", 0.25, 0.05), segments=32)
    kit.sphere((0, 1.0, 1.52), 0.07, kit.emission("#7affd0", 1.1), segments=16)
    # a small light at the heart: a large one would show through the crystal as a white disc
    kit.point((0, 1.0, 1.55), "#60ffd0", 40, 0.02, fog=True).visible_transmission = False
    # the ladder behind the pillar climbing into the shaft
    iron = kit.metal("#2a2622", 0.5, rust=0.8)
    for sx in (-0.25, 0.25):
        kit.cylinder((sx, 5.6, 4.0), 0.03, 8.0, iron, segments=6)
    for k in range(18):
        kit.cylinder((0, 5.6, 0.3 + k * 0.4), 0.02, 0.5, iron, rotation=(0, 90, 0), segments=6)
    kit.spot((0, 5.6, 12), (0, 5.6, 0), "#c8d0d0", 800, 8, 0.4)
    kit.point((0.5, -4.0, 1.6), LANTERN, 30, 0.1)
    kit.camera((0.4, -4.4, 1.7), (0, 1.5, 2.0), lens=22)


def breach_shaft():
    """A chimney of raw rock with an iron ladder rusted to lace, a length of rungs fallen away halfway up,
    grey light and thin rain falling from very high above."""
    kit.fog(0.05, "#9aa8a8", 0.4, centre=(0, 0, 10), size=(8, 8, 26))
    rock = kit.stone("#3a3a36", "#111110", 0.6, 0.7, 0.8, wet=0.8)
    kit.lathe([(1.8 + 0.3 * math.sin(k), k * 1.0 - 1.0) for k in range(24)], (0, 0, 0), rock, segments=24)
    for _ in range(30):
        a = rnd(0, 6.28)
        z = rnd(0, 20)
        kit.rock((1.8 * math.cos(a), 1.8 * math.sin(a), z), rnd(0.3, 0.7), rock, detail=1)
    kit.plane((0, 0, 0.05), (5, 5), kit.water("#060808", 0.03, 0.2, scale=4.0))
    iron = kit.metal("#3a2a20", 0.6, rust=1.0)
    for sx in (-0.25, 0.25):
        kit.cylinder((sx, 1.55, 4.0), 0.03, 8.0, iron, segments=6)
        kit.cylinder((sx, 1.55, 16.0), 0.03, 8.0, iron, segments=6)
    for k in range(20):
        kit.cylinder((0, 1.55, 0.3 + k * 0.4), 0.018, 0.5, iron, rotation=(0, 90, 0), segments=5)
    for k in range(20):
        kit.cylinder((0, 1.55, 12.0 + k * 0.4), 0.018, 0.5, iron, rotation=(0, 90, 0), segments=5)
    # rain: thin bright streaks
    rain = kit.emission("#c8d0d0", 0.6)
    for _ in range(120):
        kit.cylinder((rnd(-1.3, 1.3), rnd(-1.3, 1.3), rnd(1, 18)), 0.003, rnd(0.2, 0.5), rain, segments=3)
    kit.spot((0, 0, 26), (0, 0, 0), "#c8d4d8", 3000, 10, 0.5)
    kit.point((0, -1.0, 1.5), LANTERN, 25, 0.1)
    kit.camera((0.2, -1.4, 1.1), (0, 1.2, 7.0), lens=18, fill=8)


def tidal_flats():
    """Dawn on the mud flats in wind and rain, the shaft's mouth open in the shining mud, and far out past the
    harbour mouth a white line drawn across the grey: the sea coming home; the vault black behind."""
    kit.gradient_sky("#8a8c88", "#2a3440", 1.0, glow="#f0d8b0", glow_dir=(0.3, 1.0, 0.08), glow_power=8.0)
    kit.haze("#9aa4a6", 15.0, 700.0, 0.75)
    kit.sun((0.3, 1.0, 0.12), "#ffe0c0", 2.0, 6.0)
    plain = mud("#5a5248", 0.8)
    kit.box((0, 150, -0.5), (600, 320, 1.0), plain)
    # the white line of the returning tide
    kit.box((0, 150, 0.15), (600, 5.0, 0.8), kit.matte("#f0f4f4", 0.5))
    kit.box((0, 190, -0.1), (600, 80, 0.4), kit.water("#2a3436", 0.05, 0.1))
    # the shaft's mouth
    kit.lathe([(0.9, 0.0), (1.2, 0.25), (1.5, 0.1)], (2.6, 5, -0.05), kit.stone("#3a3630", "#12100e", 1.0, 0.6, 0.5,
                                                                                    wet=0.8), segments=24)
    kit.cylinder((2.6, 5, 0.02), 0.9, 0.02, kit.matte("#000000"), segments=24)
    # the vault behind, black in the mud
    dark = kit.stone("#202424", "#0a0c0c", 0.8, 0.5, 0.5, wet=0.6, blocks=0.8)
    vault_flank((-26, 50, -2), 36, 9, dark, depth=10)
    for k in range(6):
        mast((rnd(-150, 150), rnd(80, 200), -1.0), rnd(12, 22), (rnd(-20, 20), rnd(-25, 25)), yards=1 + k % 2,
             broken=k % 2 == 0)
    rain = kit.matte("#c8d0d4", 0.2)
    for _ in range(200):
        kit.cylinder((rnd(-6, 8), rnd(2, 16), rnd(0, 6)), 0.004, rnd(0.2, 0.5), rain, rotation=(0, 12, 0), segments=3)
    kit.camera((0.0, -2.0, 1.7), (-4.0, 60, 1.6), lens=26)
