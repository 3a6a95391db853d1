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
from mathutils import Matrix, Vector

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


def _shell(centre, radius, scale, mat, keep, segments=32, thickness=0.0, rough=0.0, name="shell"):
    """Part of an ellipsoid: the vertices of a sphere for which `keep(x, y, z)` holds (unit sphere
    coordinates, -y forward), scaled and placed, optionally thickened and roughened. Hoods, hat
    crowns, beards and eyelids are cut this way."""
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=max(8, segments // 2), radius=1.0)
    gone = [v for v in bm.verts if not keep(*v.co)]
    bmesh.ops.delete(bm, geom=gone, context="VERTS")
    for v in bm.verts:
        x, y, z = v.co
        if rough:
            # a fixed lumpiness from the position, so the shape is the same every run
            n = math.sin(x * 23.0 + z * 7.0) * math.sin(y * 17.0 - z * 11.0) + 0.5 * math.sin(x * 41.0 - y * 37.0)
            x, y, z = (c * (1.0 + rough * n) for c in (x, y, z))
        v.co = Vector((x * radius * scale[0], y * radius * scale[1], z * radius * scale[2]))
    ob = kit._obj_from_bmesh(bm, name, mat, True)
    if thickness:
        solid = ob.modifiers.new("solid", "SOLIDIFY")
        solid.thickness = thickness
    ob.location = centre
    return ob


def hair_mat(colour, streak="#000000", rough=0.45):
    """Hair: fine streaks that run with the hair (down the head), a soft sheen."""
    key = ("hair", colour, streak, rough)

    def build():
        b = kit.Nodes("hair")
        p = b.pos()
        stretch = b.n("ShaderNodeMapping", {"Scale": (260.0, 260.0, 12.0)})
        b.link(p, stretch.inputs["Vector"])
        n = b.noise(1.0, 6.0, 0.6, stretch.outputs[0])
        base = b.mix(b.math("MULTIPLY", n.outputs["Fac"], 0.8), colour, streak)
        return b.finish(b.principled(base=base, rough=rough, spec=0.35, sheen=0.6,
                                     normal=b.bump(n.outputs["Fac"], 0.5, 0.004)))

    return kit.cached(key, build)


def portrait_head(location, mat, lips="#8a4a40", turn=0.0, tilt=0.0, age=0.0, jaw=1.0, nose=1.0, brow=1.0,
                  cheek=1.0, eye_colour="#3a4a40", brow_mat=None, width=1.0):
    """A head for a close portrait, looking toward -Y from `location` (the centre of the skull),
    `turn` degrees to its left and `tilt` degrees down.

    Finer than `head`: the skull is modelled with deep eye sockets under a brow, cheekbones, a nose
    with its bridge, tip and wings, two lips parted by a line and coloured on the face itself, the
    angle of the jaw and a chin; the eyes are set in the sockets under lids that cover the top of
    the iris, as open eyes are, so they read as looking rather than staring."""
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=72, v_segments=48, radius=1.0)
    lip_verts = set()
    for v in bm.verts:
        x, y, z = v.co
        front = max(0.0, -y)
        u, w = x, z
        d = 0.0
        d += front * _bump(u, w, 0, 0.17, 0.6, 0.09, 0.07 * brow)                   # brow ridge
        d += front * _bump(u, w, 0, 0.42, 0.7, 0.25, 0.03)                          # forehead
        for su in (-1, 1):
            d -= front * _bump(u, w, su * 0.34, 0.0, 0.17, 0.11, 0.12)              # eye socket
            d -= front * _bump(u, w, su * 0.3, -0.13, 0.14, 0.06, 0.04)             # under the eye
            d += front * _bump(u, w, su * 0.56, -0.2, 0.15, 0.12, 0.08 * cheek)     # cheekbone
            d -= front * _bump(u, w, su * 0.42, -0.45, 0.14, 0.14, 0.03 + 0.03 * age)  # hollow cheek
            d += front ** 2 * _bump(u, w, su * 0.12, -0.38, 0.07, 0.06, 0.08 * nose)  # nose wing
            d -= front ** 2 * _bump(u, w, su * 0.22, -0.57, 0.05, 0.04, 0.03)       # mouth corner
            d += _bump(u, w, su * 0.78, -0.55, 0.16, 0.12, 0.05 * jaw)              # angle of the jaw
        d += front ** 3 * _bump(u, w, 0, -0.12, 0.085, 0.24, 0.26 * nose)          # bridge
        d += front ** 3 * _bump(u, w, 0, -0.35, 0.11, 0.08, 0.23 * nose)           # tip
        d += front ** 2 * _bump(u, w, 0, -0.51, 0.2, 0.04, 0.06)                    # upper lip
        d -= front ** 2 * _bump(u, w, 0, -0.565, 0.2, 0.016, 0.04)                  # the line of the mouth
        d += front ** 2 * _bump(u, w, 0, -0.61, 0.16, 0.035, 0.052)                 # lower lip
        d -= front ** 2 * _bump(u, w, 0, -0.69, 0.16, 0.035, 0.035)                 # under the lip
        d += front ** 2 * _bump(u, w, 0, -0.8, 0.2, 0.09, 0.09 * jaw)               # chin
        d -= _bump(u, w, 0.86, 0.18, 0.2, 0.3, 0.06) + _bump(u, w, -0.86, 0.18, 0.2, 0.3, 0.06)  # temples
        if front > 0.6 and ((u / 0.23) ** 2 + ((w + 0.565) / 0.085) ** 2) < 1.0:
            lip_verts.add(v.index)
        r = 1.0 + d
        nx, ny, nz = x * r, y * r, z * r
        # the jaw narrows toward the chin; the skull is deeper than wide and sits back over the neck
        if nz < 0:
            t = min(1.0, -nz)
            nx *= 1.0 - 0.3 * jaw * t ** 1.5
            ny = ny * (1.0 - 0.22 * t) - 0.08 * t * front
        v.co = Vector((nx * 0.078 * width, ny * 0.1, nz * 0.116))
    bm.verts.ensure_lookup_table()
    for f in bm.faces:
        if sum(1 for v in f.verts if v.index in lip_verts) >= 3:
            f.material_index = 1
    ob = kit._obj_from_bmesh(bm, "head", mat, True)
    ob.data.materials.append(kit.skin(lips, 0.4))
    sub = ob.modifiers.new("subd", "SUBSURF")
    sub.levels = sub.render_levels = 1
    parts = [ob]
    white = kit.matte("#a89c8c", 0.3, 0.5)
    iris = kit.matte(eye_colour, 0.15, 0.7)
    for su in (-1, 1):
        c = Vector((su * 0.028 * width, -0.074, -0.001))
        parts.append(kit.sphere(c, 0.0128, white, segments=20))
        parts.append(kit.sphere(c + Vector((0, -0.0116, 0)), 0.0074, iris, segments=16, scale=(1, 0.45, 1)))
        parts.append(kit.sphere(c + Vector((0, -0.0135, 0)), 0.0034, kit.matte("#050505", 0.1, 0.8), segments=10,
                                scale=(1, 0.45, 1)))
        # the upper lid down over the top of the iris, the lower lid just under it
        parts.append(_shell(c, 0.0142, (1.12, 1.0, 1.0), mat, lambda x, y, z: z > 0.28 and y < 0.5, 20))
        parts.append(_shell(c, 0.0139, (1.1, 1.0, 1.0), mat, lambda x, y, z: z < -0.62 and y < 0.3, 20))
        # the lash line: a dark rim along the upper lid's edge, which is what makes an eye read from afar
        lash = kit.torus(c + Vector((0, 0, 0.0038)), 0.0137, 0.0014, kit.matte("#1a0e0a", 0.6), rotation=(0, 0, 180),
                         major_seg=20, minor_seg=5, arc=180)
        lash.scale = (1.12, 1.0, 1.0)
        parts.append(lash)
        # ears, turned back along the skull
        ear = kit.sphere((su * 0.079 * width, 0.008, -0.008), 0.032, mat, segments=14, scale=(0.3, 0.62, 1.0))
        ear.rotation_euler = (0, 0, math.radians(su * -18))
        parts.append(ear)
        parts.append(kit.box((su * 0.031 * width, -0.093, 0.021), (0.038, 0.01, 0.009), brow_mat or hair_mat("#2a1a10"),
                             rotation=(-10, su * -12, su * 8), bevel=0.003))
    root = bpy.data.objects.new("head_root", None)
    bpy.context.scene.collection.objects.link(root)
    for p in parts:
        p.parent = root
    root.location = location
    root.rotation_euler = (math.radians(tilt), 0, math.radians(turn))
    return root


def portrait_hair(root, mat, style="short", length=0.0):
    """Hair over the skull, cut short, swept, or long and falling behind the shoulders."""
    parts = [_shell((0, 0.012, 0.03), 0.097, (0.95, 1.08, 1.02), mat,
                    lambda x, y, z: z > -0.1 - 0.5 * max(0.0, y) and (y > -0.55 or z > 0.4), 40, 0.004, 0.025)]
    if style in ("long", "tied"):
        parts.append(_shell((0, 0.035, -0.06), 0.092, (1.0, 0.75, 1.25 + length), mat, lambda x, y, z: y > -0.2, 32,
                            0.004, 0.04))
    if style == "tied":
        parts.append(kit.sphere((0, 0.1, 0.0), 0.036, mat, segments=14))
    if style == "fringe":
        parts.append(_shell((0.01, -0.03, 0.065), 0.07, (1.15, 0.75, 0.55), mat, lambda x, y, z: y < 0.2, 24,
                            0.003, 0.05))
    if style == "balding":
        parts[0].scale = (1.0, 1.0, 0.62)
        parts[0].location = (0, 0.03, -0.005)
    return attach(root, parts)


def bust(location, coat, shirt=None, width=1.0, neck_mat=None, collar=None, lapels=None):
    """Shoulders, chest, upper arms and neck under clothes, for a portrait.

    The body is lofted through rings of rounded-square sections (wide at the shoulders, deep at the
    chest, narrowing up the slope of the trapezius into the neck), with the upper arms hanging
    beside it so the shoulders break into arms rather than flowing down like a bell."""
    x, y, z = location
    # (height above the shoulder line, half width, half depth)
    rings = [(-0.6, 0.19, 0.115), (-0.35, 0.185, 0.125), (-0.15, 0.19, 0.12), (-0.05, 0.205, 0.11), (0.0, 0.2, 0.1),
             (0.03, 0.178, 0.088), (0.058, 0.135, 0.074), (0.09, 0.085, 0.062), (0.115, 0.06, 0.056)]
    bm = bmesh.new()
    segments = 40
    loops = []
    for h, hw, hd in rings:
        loop = []
        for i in range(segments):
            a = 2 * math.pi * i / segments
            c, s = math.cos(a), math.sin(a)
            # a superellipse: squarer than an ellipse, as a clothed chest is
            px = math.copysign(abs(c) ** 0.7, c) * hw * width
            py = math.copysign(abs(s) ** 0.8, s) * hd
            loop.append(bm.verts.new((px, py, h)))
        loops.append(loop)
    for a, b in zip(loops, loops[1:]):
        for i in range(segments):
            bm.faces.new((a[i], a[(i + 1) % segments], b[(i + 1) % segments], b[i]))
    parts = [kit._obj_from_bmesh(bm, "bust", coat, True)]
    parts[0].location = (x, y, z)
    sub = parts[0].modifiers.new("subd", "SUBSURF")
    sub.levels = sub.render_levels = 1
    for sx in (-1, 1):
        arm = kit.lathe([(0.001, 0.06), (0.045, 0.05), (0.062, 0.0), (0.062, -0.2), (0.056, -0.45), (0.001, -0.46)],
                        (x + sx * 0.165 * width, y + 0.01, z - 0.04), coat, segments=20, rotation=(0, sx * -8, 0))
        arm.scale = (1.0, 1.1, 1.0)
        parts.append(arm)
    if neck_mat is not None:
        parts.append(kit.cylinder((x, y - 0.004, z + 0.17), 0.054, 0.16, neck_mat, segments=20, radius2=0.05))
    if shirt is not None:
        parts.append(kit.box((x, y - 0.1, z - 0.005), (0.085, 0.03, 0.12), shirt, rotation=(14, 0, 45), bevel=0.01))
    if lapels is not None:
        for sx in (-1, 1):
            parts.append(kit.box((x + sx * 0.055, y - 0.108, z - 0.02), (0.05, 0.012, 0.17), lapels,
                                 rotation=(14, sx * 22, sx * 8), bevel=0.006))
    if collar is not None:
        parts.append(kit.torus((x, y + 0.004, z + 0.115), 0.066, 0.024, collar, rotation=(8, 0, 0), major_seg=28,
                               minor_seg=10))
    return parts


def portrait_stage(background="#0d1a1c", key=LANTERN, key_energy=14.0, rim="#7fd0c8", rim_energy=30.0, fog=True):
    """The shared portrait light: a lantern low at the sitter's right, the sea's cold light behind.

    Behind the sitter is a dark, wet wall out of focus (the lens is opened up, as for a painted
    head and shoulders), so the face is the sharpest and brightest thing in the picture."""
    wall = kit.matte("#1f2a28", 0.6, 0.4, bump=0.4, scale=2.5, vary=0.0)
    kit.box((0, 1.6, 0.6), (6, 0.1, 5), wall)
    kit.set_sky(background, 0.35)
    kit.point((-0.55, -0.42, 1.95), key, key_energy * 1.2, 0.1)
    kit.area((0.5, 0.6, 1.9), (0, 0, 1.6), rim, rim_energy, 0.6, seen=False)
    kit.area((0.8, -1.0, 1.7), (0, 0, 1.6), "#9ab0c0", 3.0, 1.5, seen=False)
    # a little of the lantern's light thrown on the wall behind, to one side
    kit.point((-0.6, 1.1, 1.9), key, 3.0, 0.3, shadow=False)
    if fog:
        kit.fog(0.25, "#7aa0a0", 0.3, centre=(0, 0.9, 1.6), size=(3, 1.0, 3))
    # the cold fill beside the camera keeps the eyes readable on the face's shadowed side; the head
    # is framed close enough that the face still reads in the small circle of the game's top bar
    cam = kit.camera((0.0, -0.92, 1.62), (0, 0, 1.575), lens=72, fill=4.5)
    cam.data.dof.use_dof = True
    cam.data.dof.focus_distance = 0.86
    cam.data.dof.aperture_fstop = 2.0
    return cam


def tamsin_harrow():
    """A salvager: a weathered woman in a sou'wester and an oilskin coat buttoned to the throat,
    a coil of knotted rope slung over her shoulder and the haft of a pry bar showing behind the other."""
    portrait_stage()
    skin = kit.skin("#b07a5c", 0.5)
    oilskin = kit.matte("#2f3628", 0.3, 0.55, bump=0.25, scale=7)
    root = portrait_head((0, 0, 1.62), skin, "#8a4e42", turn=-14, jaw=0.92, cheek=1.2, age=0.4, eye_colour="#4a5a3a",
                         brow_mat=hair_mat("#2a180e"))
    hair = hair_mat("#3a2414", "#120a06")
    portrait_hair(root, hair, "tied")
    # strands loose at the temples under the hat
    for su in (-1, 1):
        attach(root, [_shell((su * 0.07, -0.035, -0.01), 0.03, (0.35, 0.5, 1.3), hair, lambda x, y, z: True, 12)])
    # the sou'wester: a low rounded crown, the brim turned up over the brow and sloping down long over
    # the neck to shed the rain
    hat = [_shell((0, 0.014, 0.05), 0.1, (1.0, 1.06, 0.62), oilskin, lambda x, y, z: z > 0.0, 40, 0.004),
           kit.lathe([(0.098, 0.0), (0.12, -0.008), (0.145, -0.024), (0.16, -0.04)], (0, 0.05, 0.045), oilskin,
                     segments=48, rotation=(-20, 0, 0))]
    hat[1].scale = (1.0, 1.18, 1.0)
    hat[1].modifiers.new("solid", "SOLIDIFY").thickness = 0.006
    attach(root, hat)
    bust((0, 0.02, 1.36), oilskin, None, 1.04, skin, None, lapels=oilskin)
    # the coat's collar turned up round the neck, buttons down the front
    kit.lathe([(0.072, 0.08), (0.08, 0.13), (0.09, 0.16)], (0, 0.015, 1.36), oilskin, segments=40).modifiers.new(
        "solid", "SOLIDIFY").thickness = 0.006
    for k in range(3):
        kit.sphere((0.0, -0.128, 1.33 - k * 0.07), 0.008, kit.metal("#8a7a5a", 0.4), segments=10)
    # the knotted rope slung from her left shoulder across the chest and round her back
    rope = kit.matte("#4a3a26", 0.85, bump=0.6, scale=90)
    tilt = Matrix.Rotation(math.radians(54), 3, "Y")
    centre = Vector((0.0, 0.02, 1.22))
    for k in range(3):
        coil = kit.torus(centre + Vector((0, 0, k * 0.016)), 0.27, 0.012, rope, rotation=(0, 54, 0), major_seg=48,
                         minor_seg=8)
        coil.scale = (1.0, 0.55, 1.0)
    for a in (215, 250, 290, 325):
        r = math.radians(a)
        kit.sphere(centre + tilt @ Vector((0.27 * math.cos(r), 0.55 * 0.27 * math.sin(r) - 0.012, 0.012)), 0.022,
                   rope, segments=10)
    # the haft of a pry bar over the right shoulder
    kit.cylinder((0.16, -0.02, 1.44), 0.012, 0.3, kit.metal("#4a4a48", 0.5, rust=0.6), rotation=(0, -25, 0),
                  segments=10)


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
    kit.cylinder((x, y + f * 0.42, z + 0.47), 0.03, 0.36, kit.matte("#8a7c5c", 0.45, 0.4), rotation=(0, 90, 0),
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
        parts.append(kit.torus((su * 0.03, -0.1, 0.0), 0.018, 0.0022, mat, rotation=(90, 0, 0), major_seg=20,
                               minor_seg=5))
        parts.append(kit.cylinder((su * 0.068, -0.06, 0.004), 0.0018, 0.08, mat, rotation=(90, 0, 0), segments=5))
    parts.append(kit.torus((0, -0.103, 0.004), 0.012, 0.002, mat, rotation=(90, 0, 0), major_seg=10, minor_seg=4,
                           arc=180))
    return attach(root, parts)


def goggles(root, strap, brass, glass, size=1.0):
    """Diving goggles pushed up onto the brow, on a strap round the head (`size` fits them over a hood)."""
    parts = [kit.torus((0, 0.0, 0.055 * size), 0.094 * size, 0.008, strap, rotation=(8, 0, 0), major_seg=32,
                       minor_seg=6)]
    for su in (-1, 1):
        c = (su * 0.034, -0.097 * size, 0.07 * size)
        parts.append(kit.torus(c, 0.024, 0.007, brass, rotation=(70, 0, 0), major_seg=20, minor_seg=6))
        parts.append(kit.cylinder(c, 0.022, 0.004, glass, rotation=(70, 0, 0), segments=20))
    return attach(root, parts)


def maren_voss():
    """A tide-diver: a close leather diving hood laced under the chin, brass goggles pushed up on
    it, a waxed diving jacket with a brass neck ring, a coiled breathing line over her shoulder."""
    portrait_stage(rim_energy=40)
    skin = kit.skin("#a06e52", 0.5)
    leather = kit.matte("#22302e", 0.35, 0.5, bump=0.3, scale=20)
    root = portrait_head((0, 0, 1.62), skin, "#7a4038", turn=12, jaw=0.95, nose=0.95, cheek=1.2, eye_colour="#2a6a6a",
                         brow_mat=hair_mat("#1a120c"))
    # the hood: over the skull and down the cheeks, open from the brows to the chin
    attach(root, [_shell((0, 0.012, 0.0), 0.108, (0.96, 1.04, 1.1), leather,
                         lambda x, y, z: not (y < -0.35 and -0.78 < z < 0.42 and abs(x) < 0.72), 40, 0.005)])
    # a dark curl escaped on the forehead
    attach(root, [_shell((0.02, -0.085, 0.05), 0.025, (1.3, 0.5, 0.6), hair_mat("#1a120c"), lambda x, y, z: True, 12)])
    goggles(root, leather, kit.metal("#b08a40", 0.3, patina=0.3), kit.glass("#60d0c0", 0.2), 1.14)
    jacket = kit.matte("#183034", 0.3, 0.5, bump=0.25, scale=8)
    bust((0, 0.02, 1.36), jacket, None, 1.05, skin, None)
    # the jacket's collar close round the neck under the brass ring the hood buckles to
    kit.lathe([(0.066, 0.08), (0.07, 0.12), (0.068, 0.145)], (0, 0.012, 1.36), jacket, segments=40).modifiers.new(
        "solid", "SOLIDIFY").thickness = 0.008
    kit.torus((0, 0.012, 1.505), 0.068, 0.011, kit.metal("#b08a40", 0.3, patina=0.4), rotation=(8, 0, 0), major_seg=32,
              minor_seg=8)
    tube = kit.matte("#3a3a34", 0.4, 0.4, bump=0.3, scale=40)
    for k in range(3):
        kit.torus((0.18 - k * 0.012, -0.01, 1.3), 0.13, 0.017, tube, rotation=(0, -72, -10), major_seg=40, minor_seg=8)
    kit.box((-0.1, -0.13, 1.24), (0.035, 0.02, 0.35), kit.matte("#2a1a10", 0.6), rotation=(0, 30, 0))
    kit.cylinder((-0.05, -0.145, 1.32), 0.014, 0.01, kit.metal("#b08a40", 0.3), rotation=(90, 0, 0), segments=16)


def anselm_quill():
    """An archivist: an older man, balding, with a close grey beard and round spectacles, a
    scholar's dark robe over a pale shirt, a quill in the strap of his document case."""
    portrait_stage(rim="#e0c890", rim_energy=25)
    skin = kit.skin("#b08872", 0.55)
    grey = hair_mat("#8a8680", "#3a3834", 0.55)
    root = portrait_head((0, 0, 1.62), skin, "#8a5a50", turn=-16, tilt=4, age=1.0, jaw=1.05, nose=1.25,
                         eye_colour="#4a4a38", brow=1.3, brow_mat=grey)
    portrait_hair(root, grey, "balding")
    spectacles(root, kit.metal("#b08a40", 0.25))
    # beard along the jaw and over the chin, a moustache above the lip
    attach(root, [_shell((0, 0.0, -0.004), 0.112, (0.8, 0.98, 1.06), grey,
                         lambda x, y, z: z < -0.44 - 0.5 * max(0.0, y) and y < 0.35 and not (abs(x) < 0.22 and
                                                                                            -0.64 < z < -0.5),
                         40, 0.006, 0.05),
                  _shell((0, -0.088, -0.056), 0.03, (1.1, 0.45, 0.32), grey, lambda x, y, z: True, 14)])
    robe = kit.cloth("#1a1612", 0.8, 50, 0.4, 0.3)
    bust((0, 0.02, 1.36), robe, kit.cloth("#a8a08a", 0.7, 80, 0.3, 0.2), 0.98, skin, robe)
    kit.box((0.12, -0.125, 1.24), (0.035, 0.02, 0.42), kit.matte("#3a2414", 0.6), rotation=(0, -30, 0))
    # the quill tucked under the strap, its feather against his collar
    kit.cylinder((0.1, -0.15, 1.33), 0.004, 0.2, kit.matte("#d8d0c0", 0.5), rotation=(0, -20, 0), segments=6)
    kit.sphere((0.125, -0.152, 1.41), 0.018, kit.matte("#a8a090", 0.6), segments=10, scale=(0.45, 0.3, 2.2),
               ).rotation_euler = (0, math.radians(-20), 0)


def kestrel_dunmore():
    """A cutpurse: a charcoal hood drawn up and open round the face, short dark hair falling over
    the brow, a plum scarf at the throat, a knife's hilt at the shoulder strap."""
    portrait_stage(rim="#c888b0", rim_energy=30)
    skin = kit.skin("#b88c70", 0.5)
    cloak = kit.cloth("#2a282e", 0.85, 50, 0.4, 0.3)
    root = portrait_head((0, 0, 1.62), skin, "#8a5048", turn=18, tilt=-3, jaw=0.95, nose=1.05, eye_colour="#6a5a2a",
                         cheek=1.3, width=0.96, brow_mat=hair_mat("#140e0c"))
    portrait_hair(root, hair_mat("#1c1412", "#060404"), "fringe")
    # the hood: a deep shell over the head with the face left open, its edge rolled
    attach(root, [_shell((0, 0.03, 0.01), 0.13, (0.98, 1.08, 1.08), cloak,
                         lambda x, y, z: not (y < -0.25 and z < 0.55) and z > -0.8, 40, 0.008, 0.03)])
    bust((0, 0.02, 1.36), cloak, None, 1.0, skin, None)
    # the scarf round the throat
    kit.torus((0, 0.0, 1.48), 0.062, 0.03, kit.cloth("#4a1e34", 0.8, 40, 0.3, 0.3), rotation=(10, 0, 0),
              major_seg=28, minor_seg=10)
    kit.box((-0.11, -0.13, 1.24), (0.03, 0.02, 0.42), kit.matte("#1a1210", 0.6), rotation=(0, 32, 0))
    kit.cylinder((-0.16, -0.145, 1.36), 0.012, 0.09, kit.matte("#2a1a10", 0.6), rotation=(0, 32, 0), segments=8)
    kit.cylinder((-0.14, -0.145, 1.33), 0.006, 0.07, kit.metal("#c0c0c8", 0.25), rotation=(0, 32 + 90, 0), segments=8)
    kit.sphere((-0.185, -0.145, 1.4), 0.014, kit.metal("#c0c0c8", 0.25), segments=10)


def stock_hero():
    """The stock hero: a wanderer in a travelling cloak with the hood down, a leather jerkin, a gold
    clasp at the throat and a pack strap over the shoulder."""
    portrait_stage(rim_energy=30)
    skin = kit.skin("#a87a62", 0.5)
    cloak = kit.cloth("#1e2a3a", 0.85, 50, 0.4, 0.3)
    hair = hair_mat("#2a1a10", "#0a0604")
    root = portrait_head((0, 0, 1.62), skin, "#7a4a40", turn=-10, jaw=1.1, nose=1.1, eye_colour="#3a3a4a", brow=1.2,
                         brow_mat=hair)
    portrait_hair(root, hair, "short")
    # a short beard's shadow along the jaw
    attach(root, [_shell((0, 0.0, -0.003), 0.1125, (0.76, 0.96, 1.04), hair_mat("#2a1e16", "#0a0604", 0.7),
                         lambda x, y, z: z < -0.58 - 0.4 * max(0.0, y) and y < 0.3, 36, 0.002, 0.02)])
    bust((0, 0.02, 1.36), kit.matte("#3a2a1c", 0.55, 0.4, bump=0.3, scale=12), kit.cloth("#6a5a48"), 1.08, skin,
         None, lapels=cloak)
    # the hood lying back on the shoulders
    kit.torus((0, 0.07, 1.47), 0.09, 0.03, cloak, rotation=(-20, 0, 0), major_seg=28, minor_seg=10)
    kit.cylinder((-0.075, -0.13, 1.42), 0.02, 0.01, kit.metal("#d4af37", 0.25), rotation=(80, 0, 0), segments=20)
    kit.box((0.13, -0.12, 1.24), (0.04, 0.02, 0.4), kit.matte("#2a1a10", 0.6), rotation=(0, -20, 0))


def wren_ashby():
    """A ferry-hand: a young woman in a knitted cap pulled down over her hair, a thick scarf and a
    heavy wool jacket with its collar turned up against the fog."""
    portrait_stage(rim_energy=35)
    skin = kit.skin("#c09a82", 0.5)
    wool = kit.cloth("#3a3a32", 0.95, 90, 0.5, 0.3)
    hair = hair_mat("#5a3a20", "#1a1008")
    root = portrait_head((0, 0, 1.62), skin, "#9a5a50", turn=12, tilt=-2, jaw=0.88, nose=0.9, eye_colour="#4a5a6a",
                         width=0.97, brow_mat=hair)
    portrait_hair(root, hair, "long", 0.1)
    knit = kit.cloth("#6a2a20", 0.95, 140, 0.5, 0.3)
    attach(root, [_shell((0, 0.014, 0.035), 0.104, (0.98, 1.06, 0.96), knit, lambda x, y, z: z > -0.05 and (y > -0.6 or z > 0.4), 40, 0.008, 0.02),
                  kit.torus((0, 0.014, 0.05), 0.096, 0.012, knit, rotation=(-14, 0, 0), major_seg=40, minor_seg=8)])
    bust((0, 0.02, 1.36), wool, None, 1.0, skin, None)
    kit.torus((0, 0.0, 1.47), 0.07, 0.034, kit.cloth("#2a4a5a", 0.9, 60, 0.4, 0.3), rotation=(10, 0, 0),
              major_seg=28, minor_seg=10)
    kit.lathe([(0.075, 0.12), (0.1, 0.09), (0.15, 0.04)], (0, 0.03, 1.36), wool, segments=40)
