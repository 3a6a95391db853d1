"""Building blocks for the pictures, used inside Blender: materials, shapes, lights, fog, camera.

Everything is placed from Python with fixed seeds, so a script always builds the same scene.
Coordinates are metres, Z up. Textures use world positions, so a stretched box keeps stones
of the same size as a cube beside it.
"""

from __future__ import annotations

import math
import os
import random

import bmesh
import bpy
from mathutils import Vector

RNG = random.Random(0)
# A quick look at the composition: no fog, so a tiny render takes seconds.
QUICK = os.environ.get("TAVRUNE_ART_QUICK") == "1"
FOG_SCALE = 0.3


def reseed(seed):
    RNG.seed(seed)


def rnd(a=0.0, b=1.0):
    return RNG.uniform(a, b)


def hexrgb(value, alpha=1.0):
    """'#rrggbb' as a linear RGBA tuple (Blender's colour sockets are linear)."""
    value = value.lstrip("#")
    out = []
    for i in range(3):
        c = int(value[2 * i:2 * i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return (out[0], out[1], out[2], alpha)


# ------------------------------------------------------------------ scene and render

def new_scene(width, height, samples, seed):
    """Empties the file and sets Cycles up for a small, clean CPU render."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    reseed(seed)
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    cy = scene.cycles
    cy.device = "CPU"
    cy.samples = samples
    cy.use_adaptive_sampling = True
    cy.adaptive_threshold = 0.03
    cy.use_denoising = False
    cy.seed = seed % 100000
    cy.max_bounces = 4
    cy.diffuse_bounces = 2
    cy.glossy_bounces = 2
    cy.transmission_bounces = 4
    cy.transparent_max_bounces = 4
    cy.volume_bounces = 0
    cy.volume_step_rate = 4.0
    cy.volume_max_steps = 64
    cy.sample_clamp_indirect = 4.0
    cy.sample_clamp_direct = 30.0
    cy.blur_glossy = 1.0
    cy.caustics_reflective = False
    cy.caustics_refractive = False
    scene.render.resolution_x = width
    scene.render.resolution_y = height
    scene.render.resolution_percentage = 100
    scene.render.film_transparent = False
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_depth = "16"
    scene.render.image_settings.color_mode = "RGB"
    scene.view_settings.view_transform = "Filmic"
    scene.view_settings.look = "Medium High Contrast"
    scene.view_settings.exposure = 1.0
    world = bpy.data.worlds.new("world")
    world.use_nodes = True
    scene.world = world
    set_sky("#000000", 0.0)
    return scene


def set_sky(colour, strength):
    """A flat world colour (ambient light from everywhere)."""
    nt = bpy.context.scene.world.node_tree
    bg = nt.nodes.get("Background") or nt.nodes.new("ShaderNodeBackground")
    bg.inputs["Color"].default_value = hexrgb(colour)
    bg.inputs["Strength"].default_value = strength
    out = nt.nodes.get("World Output")
    nt.links.new(bg.outputs[0], out.inputs["Surface"])
    return bg


def gradient_sky(horizon, zenith, strength, glow=None, glow_dir=(0, 1, 0.1), glow_power=6.0):
    """A sky shaded from horizon to zenith, with an optional brighter patch (a low sun behind cloud)."""
    nt = bpy.context.scene.world.node_tree
    nodes = nt.nodes
    bg = set_sky("#000000", strength)
    coord = nodes.new("ShaderNodeTexCoord")
    sep = nodes.new("ShaderNodeSeparateXYZ")
    nt.links.new(coord.outputs["Generated"], sep.inputs[0])
    ramp = nodes.new("ShaderNodeValToRGB")
    ramp.color_ramp.elements[0].position = 0.0
    ramp.color_ramp.elements[0].color = hexrgb(horizon)
    ramp.color_ramp.elements[1].position = 0.6
    ramp.color_ramp.elements[1].color = hexrgb(zenith)
    nt.links.new(sep.outputs["Z"], ramp.inputs[0])
    colour = ramp.outputs[0]
    if glow:
        dot = nodes.new("ShaderNodeVectorMath")
        dot.operation = "DOT_PRODUCT"
        d = Vector(glow_dir).normalized()
        dot.inputs[1].default_value = d
        nt.links.new(coord.outputs["Generated"], dot.inputs[0])
        pw = nodes.new("ShaderNodeMath")
        pw.operation = "POWER"
        pw.use_clamp = True
        pw.inputs[1].default_value = glow_power
        clamp = nodes.new("ShaderNodeClamp")
        nt.links.new(dot.outputs["Value"], clamp.inputs[0])
        nt.links.new(clamp.outputs[0], pw.inputs[0])
        mix = nodes.new("ShaderNodeMixRGB")
        mix.inputs[2].default_value = hexrgb(glow)
        nt.links.new(pw.outputs[0], mix.inputs[0])
        nt.links.new(colour, mix.inputs[1])
        colour = mix.outputs[0]
    nt.links.new(colour, bg.inputs["Color"])


def fog(density, colour="#9fb4b0", anisotropy=0.35, centre=(0, 10, 5), size=(120, 120, 40)):
    """Volumetric fog over the whole set: light shafts and the falling-off of distance.

    The fog is a large box rather than the world's volume, so that the sky and the sun still light
    the set through it (a world volume would swallow light from infinitely far away). Densities are
    written as a scene reads them; they are scaled down here so that a lantern beside the camera
    does not lay a veil over the whole picture at the few samples these renders take."""
    return fog_box(centre, size, density * FOG_SCALE, colour, anisotropy)


def fog_box(location, size, density, colour="#9fb4b0", anisotropy=0.3, rotation=(0, 0, 0)):
    """Fog held in a box only (a bank of mist over water, a cloud of silt)."""
    if QUICK:
        return None
    m = bpy.data.materials.new("fogbox")
    m.use_nodes = True
    nt = m.node_tree
    nt.nodes.clear()
    out = nt.nodes.new("ShaderNodeOutputMaterial")
    vol = nt.nodes.new("ShaderNodeVolumePrincipled")
    vol.inputs["Color"].default_value = hexrgb(colour)
    vol.inputs["Density"].default_value = density
    vol.inputs["Anisotropy"].default_value = anisotropy
    nt.links.new(vol.outputs[0], out.inputs["Volume"])
    ob = box(location, size, m, rotation=rotation)
    ob.visible_shadow = False
    return ob


def haze(colour, start, depth, amount=1.0):
    """Distance haze for open air: the render fades toward `colour` with its distance from the camera.

    Outdoors this stands in for a volume, which the sky would light only with a great deal of noise."""
    scene = bpy.context.scene
    scene.view_layers[0].use_pass_mist = True
    scene.world.mist_settings.start = start
    scene.world.mist_settings.depth = depth
    scene.world.mist_settings.falloff = "QUADRATIC"
    scene.use_nodes = True
    scene.render.use_compositing = True
    nt = scene.node_tree
    nt.nodes.clear()
    rl = nt.nodes.new("CompositorNodeRLayers")
    mult = nt.nodes.new("CompositorNodeMath")
    mult.operation = "MULTIPLY"
    mult.use_clamp = True
    mult.inputs[1].default_value = amount
    nt.links.new(rl.outputs["Mist"], mult.inputs[0])
    mix = nt.nodes.new("CompositorNodeMixRGB")
    mix.inputs[2].default_value = hexrgb(colour)
    nt.links.new(mult.outputs[0], mix.inputs[0])
    nt.links.new(rl.outputs["Image"], mix.inputs[1])
    comp = nt.nodes.new("CompositorNodeComposite")
    nt.links.new(mix.outputs[0], comp.inputs["Image"])


def camera(location, target, lens=28.0, shift_y=0.0, roll=0.0, fill=25.0):
    """The camera, with a soft cold fill light beside it so that shadows are dark but not empty."""
    scene = bpy.context.scene
    if fill > 0:
        loc = Vector(location) + Vector((0.0, 0.0, 0.6))
        area(loc, target, "#8aa4b0", fill, 3.0)
    cam = bpy.data.cameras.new("camera")
    cam.lens = lens
    cam.shift_y = shift_y
    cam.clip_end = 500
    cam.sensor_fit = "HORIZONTAL"
    ob = bpy.data.objects.new("camera", cam)
    scene.collection.objects.link(ob)
    ob.location = location
    look_at(ob, target, roll)
    scene.camera = ob
    return ob


def look_at(ob, target, roll=0.0):
    direction = Vector(target) - Vector(ob.location)
    quat = direction.to_track_quat("-Z", "Y")
    ob.rotation_euler = quat.to_euler()
    if roll:
        ob.rotation_euler.rotate_axis("Z", math.radians(roll))


# ------------------------------------------------------------------ lights

def _light(kind, location, colour, energy, **kw):
    data = bpy.data.lights.new(kind.lower(), kind)
    data.color = hexrgb(colour)[:3]
    data.energy = energy
    for k, v in kw.items():
        setattr(data, k, v)
    ob = bpy.data.objects.new(kind.lower(), data)
    bpy.context.scene.collection.objects.link(ob)
    ob.location = location
    return ob


def point(location, colour="#ffb35a", energy=60.0, radius=0.05, shadow=True, fog=False, seen=False, glint=True):
    """A point light. It lights the fog only when `fog` is set: a lantern beside the camera would
    otherwise lay a bright, noisy veil over the whole picture. The light itself is not `seen` by the
    camera (Cycles would draw it as a bright ball; a flame that should show is a `lantern_glow`,
    whose bead is drawn). Its highlights on wet stone and water stay unless `glint` is off, for a
    broad glow whose reflection in still water would read as a disc."""
    ob = _light("POINT", location, colour, energy, shadow_soft_size=radius)
    ob.data.cycles.cast_shadow = shadow
    ob.visible_volume_scatter = fog
    ob.visible_camera = seen
    ob.visible_glossy = glint
    return ob


def spot(location, target, colour="#cfe8e0", energy=2000.0, size_deg=20.0, blend=0.3, radius=0.05, fog=True):
    """A spot light; by default its beam shows in the fog (a shaft of light)."""
    ob = _light("SPOT", location, colour, energy, spot_size=math.radians(size_deg), spot_blend=blend,
                shadow_soft_size=radius)
    ob.visible_volume_scatter = fog
    look_at(ob, target)
    return ob


def area(location, target, colour="#cfe0e8", energy=200.0, size=2.0, size_y=None, seen=True):
    """A soft rectangular light; one that is not `seen` stays out of the camera and of reflections."""
    ob = _light("AREA", location, colour, energy, size=size)
    ob.visible_volume_scatter = False
    ob.visible_camera = seen
    ob.visible_glossy = seen
    if size_y is not None:
        ob.data.shape = "RECTANGLE"
        ob.data.size_y = size_y
    look_at(ob, target)
    return ob


def sun(direction, colour="#dfe8f0", strength=2.0, angle_deg=2.0):
    ob = _light("SUN", (0, 0, 10), colour, strength, angle=math.radians(angle_deg))
    ob.rotation_euler = Vector(direction).to_track_quat("Z", "Y").to_euler()
    return ob


def lantern_glow(location, colour="#ffb347", energy=40.0, size=0.07, shadow=True):
    """A small flame: a visible glowing bead with a point light inside it."""
    sphere(location, size, emission(colour, 25.0), segments=12)
    lamp = point(location, colour, energy, radius=size * 1.2, fog=True)
    lamp.data.cycles.cast_shadow = shadow
    return lamp


# ------------------------------------------------------------------ materials

class Nodes:
    """A small helper to build a material node tree in a few lines."""

    def __init__(self, name):
        self.mat = bpy.data.materials.new(name)
        self.mat.use_nodes = True
        self.nt = self.mat.node_tree
        self.nt.nodes.clear()
        self.out = self.nt.nodes.new("ShaderNodeOutputMaterial")

    def n(self, kind, inputs=None, **props):
        node = self.nt.nodes.new(kind)
        for k, v in props.items():
            setattr(node, k, v)
        for key, value in (inputs or {}).items():
            sock = node.inputs[key]
            if isinstance(value, bpy.types.NodeSocket):
                self.nt.links.new(value, sock)
            else:
                sock.default_value = value
        return node

    def link(self, a, b):
        self.nt.links.new(a, b)

    def pos(self):
        return self.n("ShaderNodeNewGeometry").outputs["Position"]

    def noise(self, scale, detail=4.0, rough=0.55, vector=None, dims="3D"):
        node = self.n("ShaderNodeTexNoise", {"Scale": scale, "Detail": detail, "Roughness": rough},
                      noise_dimensions=dims)
        self.link(vector if vector is not None else self.pos(), node.inputs["Vector"])
        return node

    def ramp(self, fac, stops):
        node = self.n("ShaderNodeValToRGB")
        els = node.color_ramp.elements
        while len(els) < len(stops):
            els.new(0.5)
        for el, (p, c) in zip(els, stops):
            el.position = p
            el.color = hexrgb(c) if isinstance(c, str) else (c, c, c, 1.0)
        self.link(fac, node.inputs["Fac"])
        return node

    def math(self, op, a, b=0.0, clamp=False):
        node = self.n("ShaderNodeMath", operation=op, use_clamp=clamp)
        for i, v in enumerate((a, b)):
            if isinstance(v, bpy.types.NodeSocket):
                self.link(v, node.inputs[i])
            else:
                node.inputs[i].default_value = v
        return node.outputs[0]

    def mix(self, fac, a, b, blend="MIX"):
        node = self.n("ShaderNodeMixRGB", blend_type=blend)
        for i, v in enumerate((fac, a, b)):
            if isinstance(v, bpy.types.NodeSocket):
                self.link(v, node.inputs[i])
            else:
                node.inputs[i].default_value = hexrgb(v) if isinstance(v, str) else v
        return node.outputs[0]

    def bump(self, height, strength=0.3, distance=0.05, normal=None):
        node = self.n("ShaderNodeBump", {"Strength": strength, "Distance": distance})
        self.link(height, node.inputs["Height"])
        if normal is not None:
            self.link(normal, node.inputs["Normal"])
        return node.outputs["Normal"]

    def principled(self, **inputs):
        names = {"base": "Base Color", "rough": "Roughness", "metal": "Metallic", "spec": "Specular",
                 "normal": "Normal", "emit": "Emission", "emit_strength": "Emission Strength",
                 "sheen": "Sheen", "trans": "Transmission", "ior": "IOR", "alpha": "Alpha",
                 "coat": "Clearcoat", "coat_rough": "Clearcoat Roughness", "sss": "Subsurface",
                 "sss_colour": "Subsurface Color", "sss_radius": "Subsurface Radius"}
        mapped = {}
        for k, v in inputs.items():
            mapped[names.get(k, k)] = hexrgb(v) if isinstance(v, str) else v
        node = self.n("ShaderNodeBsdfPrincipled", mapped)
        return node

    def finish(self, shader):
        self.link(shader.outputs[0] if hasattr(shader, "outputs") else shader, self.out.inputs["Surface"])
        return self.mat


_CACHE = {}


def cached(key, build):
    if key not in _CACHE:
        _CACHE[key] = build()
    return _CACHE[key]


def stone(colour="#5d5a52", dark="#2b2925", scale=1.6, rough=0.85, bump=0.35, wet=0.0, blocks=0.0,
          waterline=None, weed="#2f3a1c", tide_band=0.6, moss=0.0):
    """Worked stone: mottled, pitted, optionally coursed into blocks, wet and weeded below a waterline.

    `wet` darkens and polishes the whole surface; `waterline` (a height in metres) puts slimy weed
    below it and a dark tide stain for `tide_band` metres above it.
    """
    key = ("stone", colour, dark, scale, rough, bump, wet, blocks, waterline, weed, tide_band, moss)

    def build():
        b = Nodes("stone")
        p = b.pos()
        big = b.noise(scale * 0.35, 3.0, 0.5, p)
        fine = b.noise(scale * 6.0, 6.0, 0.6, p)
        vor = b.n("ShaderNodeTexVoronoi", {"Scale": scale * 2.0}, feature="DISTANCE_TO_EDGE")
        b.link(p, vor.inputs["Vector"])
        fac = b.math("ADD", b.math("MULTIPLY", big.outputs["Fac"], 0.7), b.math("MULTIPLY", fine.outputs["Fac"], 0.3))
        base = b.ramp(fac, [(0.35, dark), (0.65, colour)]).outputs[0]
        cracks = b.math("POWER", b.math("MULTIPLY", vor.outputs["Distance"], 12.0, True), 0.5)
        base = b.mix(b.math("SUBTRACT", 1.0, cracks), base, dark, "MULTIPLY")
        height = b.math("ADD", b.math("MULTIPLY", cracks, 0.6), b.math("MULTIPLY", fine.outputs["Fac"], 0.6))
        if blocks > 0:
            brick = b.n("ShaderNodeTexBrick", {"Scale": 1.0 / blocks, "Mortar Size": 0.012, "Mortar Smooth": 0.3,
                                                "Color1": hexrgb(colour), "Color2": hexrgb(dark),
                                                "Mortar": (0.0, 0.0, 0.0, 1.0)}, offset=0.5, squash=1.0)
            # bricks run along X and Z on walls facing Y, and along Y on walls facing X
            tex = b.n("ShaderNodeVectorMath", operation="ADD")
            sep = b.n("ShaderNodeSeparateXYZ")
            b.link(p, sep.inputs[0])
            comb = b.n("ShaderNodeCombineXYZ")
            b.link(b.math("ADD", sep.outputs["X"], sep.outputs["Y"]), comb.inputs["X"])
            b.link(sep.outputs["Z"], comb.inputs["Y"])
            b.link(comb.outputs[0], tex.inputs[0])
            b.link(tex.outputs[0], brick.inputs["Vector"])
            mortar = brick.outputs["Fac"]
            base = b.mix(b.math("MULTIPLY", mortar, 0.8), base, "#0c0b0a")
            height = b.math("SUBTRACT", height, b.math("MULTIPLY", mortar, 1.5))
        rough_s = rough
        wetness = None
        if waterline is not None:
            sep = b.n("ShaderNodeSeparateXYZ")
            b.link(p, sep.inputs[0])
            edge_noise = b.math("MULTIPLY", b.noise(3.0, 2.0, 0.5, p).outputs["Fac"], 0.35)
            z = b.math("ADD", sep.outputs["Z"], edge_noise)
            below = b.math("LESS_THAN", z, waterline + 0.15)
            stain = b.math("SUBTRACT", 1.0, b.math("DIVIDE", b.math("SUBTRACT", z, waterline), tide_band), True)
            base = b.mix(b.math("MULTIPLY", stain, 0.55), base, "#151712")
            weed_col = b.ramp(fine.outputs["Fac"], [(0.3, "#101408"), (0.7, weed)]).outputs[0]
            base = b.mix(below, base, weed_col)
            wetness = b.math("MAXIMUM", below, b.math("MULTIPLY", stain, 0.6))
        if wet > 0:
            w = b.math("MULTIPLY", b.noise(1.2, 2.0, 0.5, p).outputs["Fac"], wet * 1.4, True)
            wetness = w if wetness is None else b.math("MAXIMUM", wetness, w)
        if moss > 0:
            m = b.math("SUBTRACT", b.math("MULTIPLY", b.noise(0.9, 3.0, 0.6, p).outputs["Fac"], 2.0), 1.15 - moss, True)
            base = b.mix(m, base, "#263018")
        if wetness is not None:
            base = b.mix(b.math("MULTIPLY", wetness, 0.45), base, "#000000")
            rough_s = b.math("SUBTRACT", rough, b.math("MULTIPLY", wetness, rough - 0.12))
        bsdf = b.principled(base=base, rough=rough_s, spec=0.45,
                            normal=b.bump(height, bump, 0.05))
        return b.finish(bsdf)

    return cached(key, build)


def water(colour="#020605", rough=0.02, ripple=0.15, scale=1.5, glow=None, glow_strength=0.0):
    """Still or stirred black water: a dark mirror with ripples in its bump."""
    key = ("water", colour, rough, ripple, scale, glow, glow_strength)

    def build():
        b = Nodes("water")
        p = b.pos()
        wave = b.n("ShaderNodeTexWave", {"Scale": scale, "Distortion": 6.0, "Detail": 3.0}, wave_type="RINGS")
        b.link(p, wave.inputs["Vector"])
        n = b.noise(scale * 2.0, 3.0, 0.5, p)
        h = b.math("ADD", b.math("MULTIPLY", wave.outputs["Fac"], 0.5), n.outputs["Fac"])
        kw = dict(base=colour, rough=rough, spec=0.6, normal=b.bump(h, ripple, 0.02))
        if glow:
            kw["emit"] = glow
            kw["emit_strength"] = glow_strength
        return b.finish(b.principled(**kw))

    return cached(key, build)


def metal(colour="#b08d57", rough=0.35, patina=0.0, patina_colour="#3f7a62", rust=0.0, scale=4.0):
    """Brass, bronze, silver or iron; `patina` greens it with verdigris, `rust` browns and roughens it."""
    key = ("metal", colour, rough, patina, patina_colour, rust, scale)

    def build():
        b = Nodes("metal")
        p = b.pos()
        n = b.noise(scale, 6.0, 0.6, p)
        base = b.ramp(n.outputs["Fac"], [(0.3, colour), (0.8, colour)]).outputs[0]
        metal_f = 1.0
        rough_s = b.math("ADD", rough, b.math("MULTIPLY", n.outputs["Fac"], 0.15))
        height = n.outputs["Fac"]
        if patina > 0:
            m = b.math("SUBTRACT", b.math("MULTIPLY", b.noise(scale * 0.6, 4.0, 0.6, p).outputs["Fac"], 2.2),
                       1.6 - patina, True)
            base = b.mix(m, base, patina_colour)
            metal_f = b.math("SUBTRACT", 1.0, m)
            rough_s = b.math("ADD", rough_s, b.math("MULTIPLY", m, 0.5))
        if rust > 0:
            r = b.math("SUBTRACT", b.math("MULTIPLY", b.noise(scale * 0.8, 5.0, 0.65, p).outputs["Fac"], 2.2),
                       1.6 - rust, True)
            rc = b.ramp(n.outputs["Fac"], [(0.3, "#2a1208"), (0.7, "#7a3a14")]).outputs[0]
            base = b.mix(r, base, rc)
            metal_f = b.math("SUBTRACT", metal_f if not isinstance(metal_f, float) else 1.0, r, True)
            rough_s = b.math("ADD", rough_s, b.math("MULTIPLY", r, 0.6))
            height = b.math("ADD", height, b.math("MULTIPLY", r, 0.8))
        # never wholly metallic: old metal in a dark room should still take the lantern's light
        metal_f = b.math("MULTIPLY", metal_f, 0.7) if not isinstance(metal_f, float) else 0.7
        return b.finish(b.principled(base=base, metal=metal_f, rough=rough_s, normal=b.bump(height, 0.25, 0.02)))

    return cached(key, build)


def cloth(colour="#3a2a20", rough=0.9, scale=40.0, sheen=0.5, dirt=0.3):
    key = ("cloth", colour, rough, scale, sheen, dirt)

    def build():
        b = Nodes("cloth")
        p = b.pos()
        wave = b.n("ShaderNodeTexWave", {"Scale": scale, "Distortion": 1.0}, wave_type="BANDS")
        b.link(p, wave.inputs["Vector"])
        n = b.noise(3.0, 4.0, 0.6, p)
        base = b.mix(b.math("MULTIPLY", n.outputs["Fac"], dirt), colour, "#0d0a08")
        return b.finish(b.principled(base=base, rough=rough, sheen=sheen, spec=0.2,
                                     normal=b.bump(wave.outputs["Fac"], 0.08, 0.01)))

    return cached(key, build)


def matte(colour, rough=0.7, spec=0.3, bump=0.0, scale=8.0, vary=0.0, dark=None):
    """A plain material; `vary` mottles it between `dark` and `colour`, and per object (book spines)."""
    key = ("matte", colour, rough, spec, bump, scale, vary, dark)

    def build():
        b = Nodes("matte")
        base = colour
        normal = None
        if vary > 0 or bump > 0:
            n = b.noise(scale, 5.0, 0.6)
            if vary > 0:
                info = b.n("ShaderNodeObjectInfo")
                f = b.math("ADD", b.math("MULTIPLY", n.outputs["Fac"], 0.5),
                           b.math("MULTIPLY", info.outputs["Random"], vary))
                base = b.ramp(f, [(0.2, dark or "#000000"), (0.8, colour)]).outputs[0]
            if bump > 0:
                normal = b.bump(n.outputs["Fac"], bump, 0.03)
        kw = dict(base=base, rough=rough, spec=spec)
        if normal is not None:
            kw["normal"] = normal
        return b.finish(b.principled(**kw))

    return cached(key, build)


def skin(colour="#c08a6a", rough=0.5):
    key = ("skin", colour, rough)

    def build():
        b = Nodes("skin")
        n = b.noise(30.0, 6.0, 0.6)
        blotch = b.noise(4.0, 3.0, 0.5)
        base = b.mix(b.math("MULTIPLY", blotch.outputs["Fac"], 0.25), colour, "#8a3a30")
        # no subsurface scattering: at the few samples these renders take it is only noise
        return b.finish(b.principled(base=base, rough=rough, spec=0.35, sheen=0.3,
                                     normal=b.bump(n.outputs["Fac"], 0.05, 0.003)))

    return cached(key, build)


def emission(colour, strength=5.0):
    key = ("emit", colour, strength)

    def build():
        b = Nodes("emit")
        e = b.n("ShaderNodeEmission", {"Color": hexrgb(colour), "Strength": strength})
        return b.finish(e)

    return cached(key, build)


def glass(colour="#9fe0c0", glow=0.0, rough=0.05):
    key = ("glass", colour, glow, rough)

    def build():
        b = Nodes("glass")
        g = b.principled(base=colour, rough=rough, trans=1.0, ior=1.45, emit=colour, emit_strength=glow)
        return b.finish(g)

    return cached(key, build)


def ghost(colour="#9fd8e0", strength=1.2, density=0.0):
    """A pale see-through shape for the shades: emission fading at grazing angles."""
    key = ("ghost", colour, strength, density)

    def build():
        b = Nodes("ghost")
        lw = b.n("ShaderNodeLayerWeight", {"Blend": 0.5})
        fac = b.math("POWER", lw.outputs["Facing"], 1.5)
        tr = b.n("ShaderNodeBsdfTransparent")
        em = b.n("ShaderNodeEmission", {"Color": hexrgb(colour), "Strength": strength})
        mixs = b.n("ShaderNodeMixShader")
        b.link(b.math("SUBTRACT", 1.0, b.math("MULTIPLY", fac, 1.0), True), mixs.inputs[0])
        b.link(tr.outputs[0], mixs.inputs[1])
        b.link(em.outputs[0], mixs.inputs[2])
        return b.finish(mixs)

    return cached(key, build)


# ------------------------------------------------------------------ shapes

def _link(ob, mat):
    bpy.context.scene.collection.objects.link(ob)
    if mat is not None:
        ob.data.materials.append(mat)
    return ob


def _obj_from_bmesh(bm, name, mat, smooth=False):
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    if smooth:
        for poly in me.polygons:
            poly.use_smooth = True
    ob = bpy.data.objects.new(name, me)
    return _link(ob, mat)


def box(location, size, mat=None, rotation=(0, 0, 0), bevel=0.0):
    """A box of `size` (x, y, z) centred on `location`; rotation in degrees."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    ob = _obj_from_bmesh(bm, "box", mat)
    ob.location = location
    ob.scale = size
    ob.rotation_euler = [math.radians(a) for a in rotation]
    if bevel > 0:
        bpy.context.view_layer.update()
        apply_scale(ob)
        mod = ob.modifiers.new("bevel", "BEVEL")
        mod.width = bevel
        mod.segments = 2
    return ob


def apply_scale(ob):
    me = ob.data
    s = ob.scale
    for v in me.vertices:
        v.co = Vector((v.co.x * s.x, v.co.y * s.y, v.co.z * s.z))
    ob.scale = (1, 1, 1)


def cylinder(location, radius, depth, mat=None, rotation=(0, 0, 0), segments=24, radius2=None, smooth=True,
             cap=True):
    bm = bmesh.new()
    bmesh.ops.create_cone(bm, cap_ends=cap, cap_tris=False, segments=segments, radius1=radius,
                          radius2=radius if radius2 is None else radius2, depth=depth)
    ob = _obj_from_bmesh(bm, "cyl", mat, smooth)
    ob.location = location
    ob.rotation_euler = [math.radians(a) for a in rotation]
    if smooth:
        ob.data.use_auto_smooth = True
        ob.data.auto_smooth_angle = math.radians(50)
    return ob


def sphere(location, radius, mat=None, segments=16, scale=(1, 1, 1), smooth=True):
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=max(6, segments // 2), radius=radius)
    ob = _obj_from_bmesh(bm, "sphere", mat, smooth)
    ob.location = location
    ob.scale = scale
    return ob


def torus(location, major, minor, mat=None, rotation=(0, 0, 0), major_seg=24, minor_seg=8, arc=360.0):
    """A ring (or an arc of one when `arc` < 360), lying in the XY plane before rotation."""
    bm = bmesh.new()
    verts = []
    n = major_seg if arc >= 360 else major_seg + 1
    for i in range(n):
        a = math.radians(arc) * i / major_seg
        row = []
        for j in range(minor_seg):
            b = 2 * math.pi * j / minor_seg
            r = major + minor * math.cos(b)
            row.append(bm.verts.new((r * math.cos(a), r * math.sin(a), minor * math.sin(b))))
        verts.append(row)
    rows = len(verts) if arc >= 360 else len(verts) - 1
    for i in range(rows):
        a, c = verts[i], verts[(i + 1) % len(verts)]
        for j in range(minor_seg):
            bm.faces.new((a[j], c[j], c[(j + 1) % minor_seg], a[(j + 1) % minor_seg]))
    ob = _obj_from_bmesh(bm, "torus", mat, True)
    ob.location = location
    ob.rotation_euler = [math.radians(x) for x in rotation]
    return ob


def lathe(profile, location, mat=None, segments=32, rotation=(0, 0, 0), smooth=True):
    """A solid of revolution around Z from a list of (radius, z) points."""
    bm = bmesh.new()
    rings = []
    for r, z in profile:
        ring = []
        for i in range(segments):
            a = 2 * math.pi * i / segments
            ring.append(bm.verts.new((r * math.cos(a), r * math.sin(a), z)))
        rings.append(ring)
    for a, c in zip(rings, rings[1:]):
        for i in range(segments):
            bm.faces.new((a[i], a[(i + 1) % segments], c[(i + 1) % segments], c[i]))
    ob = _obj_from_bmesh(bm, "lathe", mat, smooth)
    ob.location = location
    ob.rotation_euler = [math.radians(x) for x in rotation]
    return ob


def rock(location, size, mat=None, rotation=None, detail=2, rough=0.25):
    """A rough lump: an icosphere with its vertices pushed in and out at random."""
    bm = bmesh.new()
    bmesh.ops.create_icosphere(bm, subdivisions=detail, radius=1.0)
    for v in bm.verts:
        v.co *= 1.0 + rnd(-rough, rough)
    ob = _obj_from_bmesh(bm, "rock", mat, True)
    ob.location = location
    ob.scale = size if isinstance(size, (tuple, list)) else (size, size, size)
    rot = rotation if rotation is not None else (rnd(0, 360), rnd(0, 360), rnd(0, 360))
    ob.rotation_euler = [math.radians(a) for a in rot]
    return ob


def block(location, size, mat=None, rotation=(0, 0, 0), jitter=0.06):
    """A worn stone block: a box with rounded edges and slightly uneven corners."""
    ob = box(location, size, mat, rotation, bevel=min(size) * 0.12)
    for v in ob.data.vertices:
        v.co += Vector((rnd(-jitter, jitter) * size[0], rnd(-jitter, jitter) * size[1], rnd(-jitter, jitter) * size[2]))
    return ob


def heightfield(x0, x1, y0, y1, nx, ny, height, mat=None):
    """A grid over the rectangle x0..x1, y0..y1 whose points stand at `height(x, y)` (drifts, dunes, mud)."""
    bm = bmesh.new()
    rows = []
    for j in range(ny + 1):
        y = y0 + (y1 - y0) * j / ny
        row = []
        for i in range(nx + 1):
            x = x0 + (x1 - x0) * i / nx
            row.append(bm.verts.new((x, y, height(x, y))))
        rows.append(row)
    for j in range(ny):
        for i in range(nx):
            bm.faces.new((rows[j][i], rows[j][i + 1], rows[j + 1][i + 1], rows[j + 1][i]))
    return _obj_from_bmesh(bm, "field", mat, True)


def plane(location, size, mat=None, rotation=(0, 0, 0)):
    bm = bmesh.new()
    bmesh.ops.create_grid(bm, x_segments=1, y_segments=1, size=0.5)
    ob = _obj_from_bmesh(bm, "plane", mat)
    ob.location = location
    ob.scale = (size[0], size[1], 1)
    ob.rotation_euler = [math.radians(a) for a in rotation]
    return ob


def column(location, radius, height, mat, capital=True, base=True, flutes=0, segments=24):
    """A classical column standing on `location` (its foot)."""
    x, y, z = location
    parts = []
    if base:
        parts.append(box((x, y, z + radius * 0.25), (radius * 2.8, radius * 2.8, radius * 0.5), mat, bevel=0.03))
        parts.append(cylinder((x, y, z + radius * 0.65), radius * 1.25, radius * 0.3, mat, segments=segments))
    shaft_z0 = z + (radius * 0.8 if base else 0)
    shaft_h = height - (radius * 0.8 if base else 0) - (radius * 0.9 if capital else 0)
    shaft = cylinder((x, y, shaft_z0 + shaft_h / 2), radius, shaft_h, mat, segments=segments, radius2=radius * 0.88)
    if flutes:
        mod = shaft.modifiers.new("flutes", "DISPLACE")
        tex = bpy.data.textures.new("flutes", "STUCCI")
        tex.noise_scale = 0.3
        mod.texture = tex
        mod.strength = 0.0
    parts.append(shaft)
    if capital:
        top = z + height
        parts.append(cylinder((x, y, top - radius * 0.75), radius * 1.15, radius * 0.3, mat, segments=segments,
                              radius2=radius * 0.9))
        parts.append(box((x, y, top - radius * 0.3), (radius * 2.7, radius * 2.7, radius * 0.6), mat, bevel=0.03))
    return parts


def arch_ring(center, span, thickness, depth, mat, axis="X", stones=13, rise=None, gap=0.012):
    """A semicircular arch of voussoirs standing on `center` (the springing line's midpoint).

    `axis` is the direction the arch spans ("X": the opening faces Y)."""
    cx, cy, cz = center
    r = span / 2.0
    rise = rise or r
    parts = []
    for i in range(stones):
        a0 = math.pi * i / stones + gap
        a1 = math.pi * (i + 1) / stones - gap
        am = (a0 + a1) / 2
        rm = r + thickness / 2
        u = rm * math.cos(am)
        w = rise / r * rm * math.sin(am)
        length = (a1 - a0) * rm
        if axis == "X":
            ob = block((cx + u, cy, cz + w), (length, depth, thickness), mat, rotation=(0, -math.degrees(am) + 90, 0),
                       jitter=0.03)
        else:
            ob = block((cx, cy + u, cz + w), (depth, length, thickness), mat, rotation=(math.degrees(am) - 90, 0, 0),
                       jitter=0.03)
        parts.append(ob)
    return parts


def barrel_vault(center, span, length, mat, axis="Y", thickness=0.4, segments=24, rise=None):
    """A half-cylinder roof over a hall: springs at `center` z, spans `span`, runs `length` along `axis`."""
    r = span / 2.0
    rise = rise or r
    bm = bmesh.new()
    inner, outer = [], []
    for i in range(segments + 1):
        a = math.pi * i / segments
        for rr, lst in ((r, inner), (r + thickness, outer)):
            u, w = rr * math.cos(a), (rise + rr - r) * math.sin(a)
            lst.append([bm.verts.new((u, -length / 2, w)), bm.verts.new((u, length / 2, w))])
    for i in range(segments):
        bm.faces.new((inner[i][0], inner[i + 1][0], inner[i + 1][1], inner[i][1]))
        bm.faces.new((outer[i][1], outer[i + 1][1], outer[i + 1][0], outer[i][0]))
    ob = _obj_from_bmesh(bm, "vault", mat, True)
    ob.location = center
    if axis == "X":
        ob.rotation_euler = (0, 0, math.radians(90))
    return ob


def dome(center, radius, mat, segments=32, rings=12, open_top=0.0):
    """An inner hemisphere (a domed ceiling) whose foot stands on `center`."""
    profile = []
    for i in range(rings + 1):
        a = (math.pi / 2) * i / rings
        if i == rings and open_top > 0:
            break
        profile.append((radius * math.cos(a) + 0.0001, radius * math.sin(a)))
    return lathe(profile, center, mat, segments)


def stairs(start, direction, steps, rise, run, width, mat, jitter=0.01):
    """A flight of worn block steps from `start`, climbing along `direction` (a unit XY vector).

    A negative `rise` makes the flight go down."""
    dx, dy = direction
    parts = []
    x, y, z = start
    for i in range(steps):
        cx = x + dx * run * (i + 0.5)
        cy = y + dy * run * (i + 0.5)
        top = z + rise * (i + 1)
        h = abs(rise) * 1.0 + 0.6
        size = (abs(dx) * run + abs(dy) * width, abs(dy) * run + abs(dx) * width, h)
        parts.append(block((cx, cy, top - h / 2), size, mat, jitter=jitter))
    return parts


def chain(start, end, link_len=0.12, thick=0.012, mat=None):
    """A chain of oval links hanging straight from `start` to `end`."""
    s, e = Vector(start), Vector(end)
    d = e - s
    n = max(1, int(d.length / (link_len * 0.8)))
    parts = []
    rot = d.to_track_quat("Z", "Y").to_euler()
    for i in range(n):
        p = s + d * ((i + 0.5) / n)
        ob = torus(p, link_len * 0.3, thick, mat, major_seg=10, minor_seg=5)
        ob.scale = (1, 1.0, 1)
        ob.rotation_euler = rot
        ob.rotation_euler.rotate_axis("X", math.radians(90))
        if i % 2:
            ob.rotation_euler.rotate_axis("Y", math.radians(90))
        ob.scale = (1.0, 1.6, 1.0)
        parts.append(ob)
    return parts


def rubble(center, radius, count, mat, size=(0.1, 0.35), flat=0.6):
    parts = []
    for _ in range(count):
        a = rnd(0, 2 * math.pi)
        r = radius * math.sqrt(rnd(0, 1))
        s = rnd(*size)
        parts.append(rock((center[0] + r * math.cos(a), center[1] + r * math.sin(a), center[2] + s * 0.3),
                          (s * rnd(0.8, 1.4), s * rnd(0.8, 1.4), s * flat), mat, detail=1, rough=0.3))
    return parts


def shrink_wrap_smooth(ob, levels=1):
    mod = ob.modifiers.new("subd", "SUBSURF")
    mod.levels = levels
    mod.render_levels = levels
    return ob


def text(body, location, size, mat, rotation=(90, 0, 0), extrude=0.005, align="CENTER"):
    """Letters cut in stone or cast in bronze."""
    cu = bpy.data.curves.new("text", "FONT")
    cu.body = body
    cu.size = size
    cu.extrude = extrude
    cu.align_x = align
    ob = bpy.data.objects.new("text", cu)
    ob.location = location
    ob.rotation_euler = [math.radians(a) for a in rotation]
    return _link(ob, mat)


def eye_sigil(center, size, mat, facing="Y"):
    """The Reckoners' mark in relief: a closed eye (an arc with lashes) above three waves."""
    cx, cy, cz = center
    parts = []
    rot = (90, 0, 0) if facing == "Y" else (90, 0, 90)

    def place(u, w):
        return (cx + u, cy, cz + w) if facing == "Y" else (cx, cy + u, cz + w)

    # the lid: an arc of a ring
    lid = torus(place(0, size * 0.35), size * 0.5, size * 0.05, mat, major_seg=24, minor_seg=6, arc=180)
    lid.rotation_euler = [math.radians(a) for a in rot]
    lid.rotation_euler.rotate_axis("Z", math.radians(180))
    parts.append(lid)
    for k in range(5):
        a = math.pi * (0.2 + 0.15 * k)
        u = size * 0.5 * math.cos(a)
        w = size * 0.35 - size * 0.5 * math.sin(a)
        lash = box(place(u, w - size * 0.08), (size * 0.035, size * 0.035, size * 0.16), mat,
                   rotation=(0, math.degrees(a) - 90, 0) if facing == "Y" else (math.degrees(a) - 90, 0, 90))
        parts.append(lash)
    for k in range(3):
        w = -size * (0.25 + 0.2 * k)
        for j in range(3):
            wave = torus(place(size * (-0.4 + 0.4 * j), w), size * 0.2, size * 0.035, mat, major_seg=12,
                         minor_seg=5, arc=180)
            wave.rotation_euler = [math.radians(a) for a in rot]
            parts.append(wave)
    return parts
