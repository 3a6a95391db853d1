"""People: the heroes' portraits, and the figures that sit in the vault's rooms.

A head is one sphere pushed into a face (brow, eye sockets, nose, cheekbones, mouth, jaw and
chin are smooth bumps and dents on its surface), with eyes, lids, ears and hair or headgear
added. Portraits are head and shoulders in the light of a lantern held low to one side, with
the cold light of the sea from behind: the same light as the scenes.
"""

from __future__ import annotations

import math

import bmesh
import bpy
from mathutils import Vector

import kit
from kit import rnd

LANTERN = "#ffb04a"


def _bump(u, w, cu, cw, su, sw, amount):
    return amount * math.exp(-(((u - cu) / su) ** 2 + ((w - cw) / sw) ** 2))


def head(location, mat, scale=1.0, age=0.0, jaw=1.0, nose=1.0, turn=0.0, eyes_open=True, eye_colour="#3a4a40",
         lips="#9a5a50", brow=1.0, cheek=1.0, brow_mat=None):
    """A face looking toward -Y from `location` (the centre of the skull), `turn` degrees to its left."""
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=56, v_segments=40, radius=1.0)
    for v in bm.verts:
        x, y, z = v.co
        front = max(0.0, -y)
        u, w = x, z
        d = 0.0
        # brow ridge and forehead
        d += front * _bump(u, w, 0, 0.22, 0.55, 0.1, 0.06 * brow)
        # eye sockets
        for su in (-1, 1):
            d -= front * _bump(u, w, su * 0.36, 0.08, 0.17, 0.12, 0.11)
            d += front * _bump(u, w, su * 0.58, -0.12, 0.16, 0.14, 0.07 * cheek)
        # nose: bridge to tip
        d += front ** 3 * _bump(u, w, 0, -0.08, 0.1, 0.24, 0.2 * nose)
        d += front ** 3 * _bump(u, w, 0, -0.27, 0.14, 0.08, 0.14 * nose)
        # the mouth's lips and the cleft above the chin
        d += front ** 2 * _bump(u, w, 0, -0.47, 0.26, 0.05, 0.05)
        d -= front ** 2 * _bump(u, w, 0, -0.55, 0.22, 0.03, 0.03)
        d += front ** 2 * _bump(u, w, 0, -0.75, 0.22, 0.1, 0.07 * jaw)
        # temples in, cheeks of age hollowed
        d -= _bump(u, w, 0.85, 0.2, 0.2, 0.3, 0.06) + _bump(u, w, -0.85, 0.2, 0.2, 0.3, 0.06)
        d -= age * front * (_bump(u, w, 0.5, -0.35, 0.15, 0.15, 0.04) + _bump(u, w, -0.5, -0.35, 0.15, 0.15, 0.04))
        r = 1.0 + d
        nx, ny, nz = x * r, y * r, z * r
        # the jaw narrows toward the chin; the skull is deeper than wide
        if nz < 0:
            t = min(1.0, -nz)
            nx *= 1.0 - 0.32 * jaw * t ** 1.6
            ny = ny * (1.0 - 0.2 * t) - 0.1 * t * front
        v.co = Vector((nx * 0.084, ny * 0.1, nz * 0.112))
    ob = kit._obj_from_bmesh(bm, "head", mat, True)
    sub = ob.modifiers.new("subd", "SUBSURF")
    sub.levels = sub.render_levels = 1
    parts = [ob]
    # eyes, lids
    white = kit.matte("#c8c0b0", 0.3, 0.5)
    iris = kit.matte(eye_colour, 0.15, 0.7)
    for su in (-1, 1):
        c = Vector((su * 0.031, -0.079, 0.01))
        parts.append(kit.sphere(c, 0.0135, white, segments=16))
        if eyes_open:
            parts.append(kit.sphere(c + Vector((0, -0.0125, 0)), 0.0062, iris, segments=12, scale=(1, 0.5, 1)))
            parts.append(kit.sphere(c + Vector((0, -0.0142, 0)), 0.0028, kit.matte("#050505", 0.1, 0.8), segments=8,
                                    scale=(1, 0.5, 1)))
        lid = kit.sphere(c + Vector((0, 0.0005, 0.0015 if eyes_open else 0)), 0.0148, mat, segments=16,
                         scale=(1.05, 1.0, 0.55 if eyes_open else 1.0))
        parts.append(lid)
        if eyes_open:
            lid.location.z += 0.007
        # ears
        parts.append(kit.sphere((su * 0.08, 0.0, -0.005), 0.03, mat, segments=12, scale=(0.35, 0.6, 1.0)))
    parts.append(kit.sphere((0, -0.094, -0.052), 0.018, kit.skin(lips, 0.4), segments=12, scale=(1.3, 0.45, 0.35)))
    # eyebrows
    for su in (-1, 1):
        parts.append(kit.box((su * 0.032, -0.094, 0.03), (0.03, 0.008, 0.006), brow_mat or kit.matte("#2a1a10", 0.8),
                             rotation=(0, su * -8, 0)))
    root = bpy.data.objects.new("head_root", None)
    bpy.context.scene.collection.objects.link(root)
    for p in parts:
        p.parent = root
    root.location = location
    root.scale = (scale, scale, scale)
    root.rotation_euler = (0, 0, math.radians(turn))
    return root


def attach(root, obs):
    for ob in obs:
        ob.parent = root
    return obs


def hair(root, mat, style="short", length=0.0):
    """Hair as a shell over the skull, with a fringe or a fall of hair behind."""
    parts = []
    cap = kit.sphere((0, 0.016, 0.03), 0.095, mat, segments=24, scale=(0.96, 1.1, 1.04))
    parts.append(cap)
    if style in ("long", "tied"):
        parts.append(kit.sphere((0, 0.05, -0.06), 0.085, mat, segments=20, scale=(0.95, 0.8, 1.3 + length)))
    if style == "tied":
        parts.append(kit.sphere((0, 0.1, 0.02), 0.035, mat, segments=12))
    if style == "fringe":
        parts.append(kit.sphere((0, -0.055, 0.07), 0.06, mat, segments=16, scale=(1.2, 0.5, 0.5)))
    if style == "balding":
        cap.scale = (0.96, 1.05, 0.7)
        cap.location = (0, 0.03, -0.01)
    return attach(root, parts)


def bust(location, coat, shirt=None, width=1.0, neck_mat=None, collar=None):
    """Shoulders, chest and neck under clothes, for a portrait."""
    x, y, z = location
    parts = []
    torso = kit.lathe([(0.001, -0.55), (0.2, -0.55), (0.22, -0.3), (0.23, -0.1), (0.215, 0.0), (0.16, 0.07),
                       (0.07, 0.12), (0.05, 0.13), (0.001, 0.13)], (x, y, z), coat, segments=40)
    torso.scale = (width * 1.0, 0.55, 1.0)
    parts.append(torso)
    if neck_mat is not None:
        parts.append(kit.cylinder((x, y - 0.005, z + 0.15), 0.056, 0.12, neck_mat, segments=16))
    if shirt is not None:
        parts.append(kit.box((x, y - 0.085, z + 0.02), (0.12, 0.03, 0.12), shirt, rotation=(12, 0, 45)))
    if collar is not None:
        parts.append(kit.torus((x, y + 0.005, z + 0.12), 0.072, 0.025, collar, rotation=(8, 0, 0), major_seg=24,
                               minor_seg=8))
    return parts


def portrait_stage(background="#0d1a1c", key=LANTERN, key_energy=14.0, rim="#7fd0c8", rim_energy=30.0, fog=True):
    """The shared portrait light: a lantern low at the sitter's right, the sea's cold light behind."""
    kit.box((0, 1.2, 0.3), (4, 0.1, 4), kit.stone("#23302e", "#0b1010", 3.0, 0.8, 0.3, wet=0.4, blocks=0.0))
    kit.set_sky(background, 0.35)
    kit.point((-0.45, -0.5, 1.78), key, key_energy, 0.1)
    kit.area((0.5, 0.6, 1.9), (0, 0, 1.6), rim, rim_energy, 0.6)
    kit.area((0.8, -1.0, 1.7), (0, 0, 1.6), "#9ab0c0", 3.0, 1.5)
    if fog:
        kit.fog(0.25, "#7aa0a0", 0.3, centre=(0, 0.7, 1.6), size=(3, 0.6, 3))
    kit.camera((0.0, -0.92, 1.62), (0, 0, 1.56), lens=62, fill=1.5)


def tamsin_harrow():
    """A salvager: weathered woman in an oilskin hat and coat, a coil of knotted rope over her shoulder."""
    portrait_stage()
    skin = kit.skin("#b98466", 0.5)
    oilskin = kit.matte("#2f3628", 0.35, 0.5, bump=0.15, scale=6)
    root = head((0, 0, 1.62), skin, turn=-12, jaw=0.9, eye_colour="#4a5a3a")
    hair(root, kit.matte("#3a2414", 0.6), "tied")
    hat = [kit.cylinder((0, 0.0, 0.09), 0.15, 0.012, oilskin, segments=32),
           kit.cylinder((0, 0.01, 0.13), 0.09, 0.09, oilskin, segments=24, radius2=0.08)]
    hat[0].rotation_euler = (math.radians(-8), 0, 0)
    attach(root, hat)
    bust((0, 0.02, 1.36), oilskin, kit.cloth("#6a5a44"), 1.0, skin, kit.cloth("#5a2a1a", 0.9, 60, 0.3, 0.3))
    rope = kit.matte("#4a3a24", 0.8, bump=0.4, scale=60)
    for k in range(4):
        kit.torus((-0.19 + k * 0.01, 0.0, 1.32), 0.15, 0.012, rope, rotation=(0, 75, 10), major_seg=32, minor_seg=8)
    kit.box((0.1, -0.12, 1.25), (0.04, 0.02, 0.4), kit.matte("#2a1a10", 0.6), rotation=(0, -35, 0))


def seated_dead(x, y, z, facing=-1):
    """The cartographer: a woman in a waxed coat sitting against the wall, knees drawn up, a satchel of
    pens at her hip, her hands folded over a roll of waxed paper. `facing` -1 looks toward -Y."""
    coat = kit.matte("#24221a", 0.55, 0.4, bump=0.2, scale=8)
    skin = kit.skin("#9a8a78", 0.55)
    f = facing
    # torso leaning back against the wall, head tipped forward
    torso = kit.lathe([(0.001, 0), (0.2, 0.0), (0.22, 0.25), (0.2, 0.45), (0.14, 0.55), (0.06, 0.6), (0.001, 0.6)],
                      (x, y, z + 0.05), coat, segments=24, rotation=(f * 12, 0, 0))
    torso.scale = (1.0, 0.6, 1.0)
    root = head((x, y + f * 0.1, z + 0.78), skin, scale=1.0, eyes_open=False, jaw=0.85, age=0.6)
    root.rotation_euler = (math.radians(-f * 22), 0, math.radians(10))
    hair(root, kit.matte("#2a2018", 0.7), "long", 0.2)
    # hood of the coat fallen back
    kit.sphere((x, y - f * 0.08, z + 0.72), 0.16, coat, segments=16, scale=(1.0, 0.8, 0.8))
    # knees drawn up: thighs rising to the knees, shins falling to the boots
    for sx in (-1, 1):
        kx, ky, kz = x + sx * 0.11, y + f * 0.42, z + 0.42
        kit.cylinder(((x + sx * 0.1 + kx) / 2, (y + ky) / 2, (z + 0.08 + kz) / 2), 0.075, 0.5, coat,
                     rotation=(f * -50, 0, 0), segments=12)
        kit.cylinder((kx, ky + f * 0.08, kz / 2), 0.06, 0.45, coat, rotation=(f * 18, 0, 0), segments=12)
        kit.box((kx, ky + f * 0.16, 0.05 + z), (0.1, 0.26, 0.1), kit.matte("#1a1410", 0.5), bevel=0.03)
    # arms resting on the knees, hands over the chart
    for sx in (-1, 1):
        kit.cylinder((x + sx * 0.16, y + f * 0.22, z + 0.42), 0.055, 0.4, coat, rotation=(f * -70, sx * -15, 0),
                     segments=10)
        kit.sphere((x + sx * 0.05, y + f * 0.4, z + 0.5), 0.04, skin, segments=10, scale=(1.2, 0.8, 0.6))
    kit.cylinder((x, y + f * 0.42, z + 0.47), 0.035, 0.42, kit.matte("#c8b88a", 0.45, 0.4), rotation=(0, 90, 0),
                  segments=16)
    # satchel of pens at her hip
    kit.box((x + 0.26, y + f * 0.05, z + 0.18), (0.08, 0.24, 0.2), kit.matte("#3a2414", 0.6), bevel=0.02)
    for k in range(5):
        kit.cylinder((x + 0.27, y + f * (0.0 + k * 0.03), z + 0.33), 0.005, 0.14, kit.matte("#d8d0b0", 0.4),
                     rotation=(rnd(-10, 10), rnd(-10, 10), 0), segments=6)
    return (x + 0.11, y + f * 0.6, z + 0.1)


def crab(x, y, z, size=0.06, turn=0.0):
    """A small grey crab."""
    shell = kit.matte("#6a6a66", 0.4, 0.5, bump=0.3, scale=60)
    kit.sphere((x, y, z + size * 0.3), size, shell, segments=14, scale=(1.0, 0.75, 0.4))
    for sx in (-1, 1):
        for k in range(3):
            a = math.radians(turn + sx * (60 + k * 30))
            kit.cylinder((x + math.cos(a) * size * 1.0, y + math.sin(a) * size * 1.0, z + size * 0.15),
                         size * 0.08, size * 1.1, shell, rotation=(0, 70, math.degrees(a)), segments=5)
        kit.sphere((x + sx * size * 0.7, y - size * 0.9, z + size * 0.35), size * 0.28, shell, segments=8,
                   scale=(1.0, 1.4, 0.6))


def robed_figure(x, y, z, height, mat, head_mat=None, hood=True, turn=0.0):
    """A standing robed figure (a statue, a brass clerk, a shade)."""
    s = height / 1.75
    kit.lathe([(0.3 * s, 0), (0.27 * s, 0.4 * s), (0.2 * s, 1.0 * s), (0.22 * s, 1.3 * s), (0.2 * s, 1.42 * s),
               (0.08 * s, 1.5 * s), (0.001, 1.5 * s)], (x, y, z), mat, segments=20, rotation=(0, 0, turn))
    kit.sphere((x, y, z + 1.62 * s), 0.1 * s, head_mat or mat, segments=16, scale=(0.85, 0.95, 1.15))
    if hood:
        kit.sphere((x, y + 0.02 * s, z + 1.64 * s), 0.13 * s, mat, segments=16, scale=(1.0, 1.0, 1.1))


def hood(root, mat, depth=1.0):
    """A hood drawn up: a shell over the skull, open at the face, falling onto the shoulders."""
    return attach(root, [kit.sphere((0, 0.045, 0.02), 0.128, mat, segments=24, scale=(1.0, 1.05 * depth, 1.12)),
                         kit.lathe([(0.11, 0.0), (0.15, -0.12), (0.2, -0.2)], (0, 0.03, -0.06), mat, segments=24)])


def spectacles(root, mat):
    parts = []
    for su in (-1, 1):
        parts.append(kit.torus((su * 0.031, -0.101, 0.01), 0.018, 0.0022, mat, rotation=(90, 0, 0), major_seg=20,
                               minor_seg=5))
        parts.append(kit.cylinder((su * 0.07, -0.06, 0.014), 0.0018, 0.08, mat, rotation=(90, 0, 0), segments=5))
    parts.append(kit.torus((0, -0.104, 0.014), 0.012, 0.002, mat, rotation=(90, 0, 0), major_seg=10, minor_seg=4,
                           arc=180))
    return attach(root, parts)


def goggles(root, strap, brass, glass):
    parts = [kit.torus((0, 0.0, 0.055), 0.094, 0.008, strap, rotation=(8, 0, 0), major_seg=32, minor_seg=6)]
    for su in (-1, 1):
        parts.append(kit.torus((su * 0.034, -0.097, 0.07), 0.024, 0.007, brass, rotation=(70, 0, 0), major_seg=20,
                               minor_seg=6))
        parts.append(kit.cylinder((su * 0.034, -0.097, 0.07), 0.022, 0.004, glass, rotation=(70, 0, 0), segments=20))
    return attach(root, parts)


def maren_voss():
    """A tide-diver: a close leather diving hood, brass goggles pushed up, a waxed diving jacket, a coiled
    breathing line."""
    portrait_stage(rim_energy=40)
    skin = kit.skin("#a87458", 0.5)
    leather = kit.matte("#1e2a2a", 0.35, 0.5, bump=0.2, scale=20)
    root = head((0, 0, 1.62), skin, turn=10, jaw=0.95, nose=0.9, eye_colour="#2a6a6a", brow_mat=kit.matte("#1a120c"))
    attach(root, [kit.sphere((0, 0.03, 0.015), 0.108, leather, segments=24, scale=(0.98, 1.05, 1.12))])
    goggles(root, leather, kit.metal("#b08a40", 0.3, patina=0.3), kit.glass("#60d0c0", 0.2))
    bust((0, 0.02, 1.36), kit.matte("#183034", 0.3, 0.5, bump=0.2, scale=8), None, 1.05, skin,
         kit.matte("#1e2a2a", 0.4, 0.5))
    tube = kit.matte("#3a3a34", 0.4, 0.4, bump=0.3, scale=40)
    for k in range(3):
        kit.torus((0.17 - k * 0.01, 0.0, 1.33), 0.12, 0.016, tube, rotation=(0, -75, -10), major_seg=32, minor_seg=8)
    kit.box((-0.1, -0.125, 1.28), (0.035, 0.02, 0.35), kit.matte("#2a1a10", 0.6), rotation=(0, 30, 0))


def anselm_quill():
    """An archivist: an older man, balding and grey, round spectacles, a scholar's dark robe with a high
    collar, a quill in the strap of his document case."""
    portrait_stage(rim="#e0c890", rim_energy=25)
    skin = kit.skin("#b89078", 0.55)
    grey = kit.matte("#8a8680", 0.7)
    root = head((0, 0, 1.62), skin, turn=-15, age=1.0, jaw=1.05, nose=1.25, eye_colour="#4a4a38", brow=1.3,
                brow_mat=grey)
    hair(root, grey, "balding")
    spectacles(root, kit.metal("#b08a40", 0.25))
    attach(root, [kit.sphere((0, -0.066, -0.088), 0.055, grey, segments=16, scale=(1.15, 0.75, 0.8))])
    robe = kit.cloth("#1a1612", 0.8, 50, 0.4, 0.3)
    bust((0, 0.02, 1.36), robe, kit.cloth("#c8c0a8", 0.7, 80, 0.3, 0.2), 1.0, skin, robe)
    kit.box((0.12, -0.12, 1.27), (0.035, 0.02, 0.4), kit.matte("#3a2414", 0.6), rotation=(0, -30, 0))
    kit.cylinder((0.17, -0.14, 1.38), 0.004, 0.22, kit.matte("#d8d0c0", 0.5), rotation=(0, -20, 0), segments=6)
    kit.sphere((0.2, -0.14, 1.48), 0.02, kit.matte("#e8e0d0", 0.6), segments=10, scale=(0.4, 0.3, 2.2))


def kestrel_dunmore():
    """A cutpurse: a deep charcoal hood, a plum scarf, short dark hair, a knife's hilt at the shoulder strap."""
    portrait_stage(rim="#c888b0", rim_energy=30)
    skin = kit.skin("#c09478", 0.5)
    cloak = kit.cloth("#242228", 0.85, 50, 0.4, 0.3)
    root = head((0, 0, 1.62), skin, turn=18, jaw=0.95, nose=1.05, eye_colour="#6a5a2a", cheek=1.3,
                brow_mat=kit.matte("#140e0c"))
    hair(root, kit.matte("#181210", 0.6), "fringe")
    hood(root, cloak)
    bust((0, 0.02, 1.36), cloak, None, 1.0, skin, kit.cloth("#4a1e34", 0.8, 40, 0.3, 0.3))
    kit.box((-0.11, -0.12, 1.27), (0.03, 0.02, 0.4), kit.matte("#1a1210", 0.6), rotation=(0, 32, 0))
    kit.cylinder((-0.15, -0.14, 1.36), 0.012, 0.09, kit.matte("#2a1a10", 0.6), rotation=(0, 32, 0), segments=8)
    kit.sphere((-0.175, -0.14, 1.4), 0.014, kit.metal("#c0c0c8", 0.25), segments=10)


def stock_hero():
    """The stock hero: a wanderer in a travelling cloak with the hood down, a gold clasp, a scarf."""
    portrait_stage(rim_energy=30)
    skin = kit.skin("#b08068", 0.5)
    cloak = kit.cloth("#1e2a3a", 0.85, 50, 0.4, 0.3)
    root = head((0, 0, 1.62), skin, turn=-8, jaw=1.1, nose=1.1, eye_colour="#3a3a4a", brow=1.2,
                brow_mat=kit.matte("#1a100a"))
    hair(root, kit.matte("#2a1a10", 0.6), "short")
    bust((0, 0.02, 1.36), cloak, kit.cloth("#5a4a3a"), 1.08, skin, kit.cloth("#3a2a20", 0.8, 40, 0.3, 0.3))
    kit.lathe([(0.12, 0.0), (0.17, -0.06), (0.2, -0.1)], (0, 0.06, 1.48), cloak, segments=24)
    kit.cylinder((-0.09, -0.115, 1.38), 0.022, 0.01, kit.metal("#d4af37", 0.25), rotation=(80, 0, 0), segments=20)


def wren_ashby():
    """A ferry-hand: a young woman in a knitted cap and scarf and a heavy wool jacket."""
    portrait_stage(rim_energy=35)
    skin = kit.skin("#c8a088", 0.5)
    wool = kit.cloth("#3a3a32", 0.95, 90, 0.5, 0.3)
    root = head((0, 0, 1.62), skin, turn=12, jaw=0.9, nose=0.9, eye_colour="#4a5a6a", brow_mat=kit.matte("#3a2414"))
    hair(root, kit.matte("#5a3a20", 0.6), "long", 0.1)
    attach(root, [kit.sphere((0, 0.02, 0.04), 0.1, kit.cloth("#6a2a20", 0.95, 120, 0.5, 0.3), segments=24,
                             scale=(0.98, 1.04, 0.95))])
    bust((0, 0.02, 1.36), wool, None, 1.0, skin, kit.cloth("#2a4a5a", 0.9, 60, 0.4, 0.3))
