"""A small procedural painting kit for the Tavrune artwork.

Pictures are painted on a floating-point RGB canvas (numpy) in layers: gradients, soft noise
fog, antialiased silhouettes drawn through PIL masks, additive glows and light shafts, mirrored
water, then a grade, a vignette and film grain. Every random choice comes from the canvas's own
seeded generator, so the same seed always paints the same picture.
"""

from __future__ import annotations

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

NAVY = (11, 17, 32)          # the program's screen background
GOLD = (212, 175, 55)        # the program's accent
SS = 2                       # supersampling of silhouette masks


def rgb(value):
    """Accepts (r, g, b) in 0..255 or '#rrggbb' and returns a float array in 0..1."""
    if isinstance(value, str):
        if len(value) == 4:
            value = "#" + "".join(ch * 2 for ch in value[1:])
        value = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    return np.array(value, dtype=np.float32) / 255.0


def mix(a, b, t):
    return rgb(a) * (1 - t) + rgb(b) * t


class Canvas:
    def __init__(self, width, height, seed):
        self.w, self.h = width, height
        self.rng = np.random.default_rng(seed)
        self.img = np.zeros((height, width, 3), dtype=np.float32)

    # ---------------------------------------------------------------- masks

    def mask(self, draw, blur=0.0):
        """Runs draw(ImageDraw, s) on a supersampled greyscale mask; s scales coordinates."""
        image = Image.new("L", (self.w * SS, self.h * SS), 0)
        draw(ImageDraw.Draw(image), SS)
        image = image.resize((self.w, self.h), Image.LANCZOS)
        if blur > 0:
            image = image.filter(ImageFilter.GaussianBlur(blur))
        return np.asarray(image, dtype=np.float32) / 255.0

    def apply(self, mask, color, opacity=1.0, mode="normal"):
        m = (mask * opacity)[..., None]
        c = color if isinstance(color, np.ndarray) and color.ndim == 3 else rgb(color) if not isinstance(color, np.ndarray) else color
        if mode == "add":
            self.img += c * m
        elif mode == "screen":
            self.img = 1 - (1 - self.img) * (1 - np.clip(c * m, 0, 1))
        elif mode == "multiply":
            self.img *= (1 - m) + c * m
        else:
            self.img = self.img * (1 - m) + c * m

    def poly(self, points, color, opacity=1.0, blur=0.0, mode="normal"):
        self.apply(self.mask(lambda d, s: d.polygon([(x * s, y * s) for x, y in points], fill=255), blur),
                   color, opacity, mode)

    def polys(self, shapes, color, opacity=1.0, blur=0.0, mode="normal"):
        def draw(d, s):
            for points in shapes:
                d.polygon([(x * s, y * s) for x, y in points], fill=255)
        self.apply(self.mask(draw, blur), color, opacity, mode)

    def ellipse(self, box, color, opacity=1.0, blur=0.0, mode="normal", width=0):
        x0, y0, x1, y1 = box

        def draw(d, s):
            if width:
                d.ellipse((x0 * s, y0 * s, x1 * s, y1 * s), outline=255, width=int(width * s))
            else:
                d.ellipse((x0 * s, y0 * s, x1 * s, y1 * s), fill=255)
        self.apply(self.mask(draw, blur), color, opacity, mode)

    def lines(self, paths, color, width=2.0, opacity=1.0, blur=0.0, mode="normal"):
        def draw(d, s):
            for path in paths:
                d.line([(x * s, y * s) for x, y in path], fill=255, width=max(1, int(width * s)), joint="curve")
        self.apply(self.mask(draw, blur), color, opacity, mode)

    def rect(self, box, color, opacity=1.0, blur=0.0, mode="normal"):
        x0, y0, x1, y1 = box
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color, opacity, blur, mode)

    # ---------------------------------------------------------------- fields

    def coords(self):
        y, x = np.mgrid[0:self.h, 0:self.w].astype(np.float32)
        return x, y

    def vgradient(self, stops):
        """stops: [(y fraction, colour), ...] painted over the whole canvas."""
        _, y = self.coords()
        t = y / (self.h - 1)
        out = np.zeros_like(self.img)
        fractions = [s[0] for s in stops]
        colours = [rgb(s[1]) for s in stops]
        for channel in range(3):
            out[..., channel] = np.interp(t, fractions, [c[channel] for c in colours])
        self.img = out

    def noise(self, scale=0.2, octaves=4, persistence=0.55):
        """Smooth value noise in 0..1 at the canvas size."""
        total = np.zeros((self.h, self.w), dtype=np.float32)
        amplitude, norm = 1.0, 0.0
        cells = max(2, int(1 / scale))
        for _ in range(octaves):
            gw, gh = cells + 2, max(2, int(cells * self.h / self.w) + 2)
            grid = self.rng.random((gh, gw)).astype(np.float32)
            layer = Image.fromarray((grid * 255).astype(np.uint8), "L").resize((self.w, self.h), Image.BICUBIC)
            total += np.asarray(layer, dtype=np.float32) / 255.0 * amplitude
            norm += amplitude
            amplitude *= persistence
            cells *= 2
        return total / norm

    def fog(self, color, opacity=0.35, y0=0.0, y1=1.0, scale=0.12, soft=0.25):
        """Drifting mist between two heights (fractions of the canvas)."""
        n = self.noise(scale, 4)
        _, y = self.coords()
        t = y / self.h
        band = np.clip((t - y0) / max(soft, 1e-3), 0, 1) * np.clip((y1 - t) / max(soft, 1e-3), 0, 1)
        self.apply(np.clip(n * 1.6 - 0.35, 0, 1) * band, color, opacity)

    def glow(self, x, y, radius, color, strength=1.0, falloff=2.0):
        xx, yy = self.coords()
        d = np.sqrt((xx - x) ** 2 + (yy - y) ** 2) / radius
        self.img += rgb(color) * (np.clip(1 - d, 0, 1) ** falloff * strength)[..., None]

    def shafts(self, sources, color, opacity=0.25, blur=18):
        """Light shafts: each source is (x top, width top, x bottom, width bottom, y top, y bottom)."""
        shapes = []
        for xt, wt, xb, wb, yt, yb in sources:
            shapes.append([(xt - wt / 2, yt), (xt + wt / 2, yt), (xb + wb / 2, yb), (xb - wb / 2, yb)])
        m = self.mask(lambda d, s: [d.polygon([(x * s, y * s) for x, y in p], fill=255) for p in shapes], blur)
        _, y = self.coords()
        fade = np.clip(1.15 - y / self.h, 0.15, 1)
        self.apply(m * fade, color, opacity, "add")

    def motes(self, count, box, color, size=(1, 3), opacity=0.6, blur=1.2):
        x0, y0, x1, y1 = box
        xs = self.rng.uniform(x0, x1, count)
        ys = self.rng.uniform(y0, y1, count)
        rs = self.rng.uniform(size[0], size[1], count)
        alphas = self.rng.uniform(0.3, 1.0, count)

        def draw(d, s):
            for x, y, r, a in zip(xs, ys, rs, alphas):
                d.ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), fill=int(255 * a))
        self.apply(self.mask(draw, blur), color, opacity, "add")

    def reflect(self, horizon, darkness=0.55, ripple=3.0, tint="#0a1a22", blur=1.5, fade=1.0):
        """Mirrors what lies above the horizon into the water below it, with ripples."""
        h = int(horizon)
        if h <= 0 or h >= self.h:
            return
        depth = self.h - h
        src = self.img[max(0, h - depth):h][::-1]
        if src.shape[0] < depth:
            src = np.concatenate([src, np.repeat(src[-1:], depth - src.shape[0], axis=0)], axis=0)
        rows = np.arange(depth, dtype=np.float32)
        shift = (np.sin(rows * 0.55) * ripple * (0.3 + rows / depth)
                 + self.rng.normal(0, ripple * 0.25, depth)).astype(int)
        out = np.empty_like(src)
        for i in range(depth):
            out[i] = np.roll(src[i], shift[i], axis=0)
        image = Image.fromarray((np.clip(out, 0, 1) * 255).astype(np.uint8))
        image = image.filter(ImageFilter.GaussianBlur(blur))
        out = np.asarray(image, dtype=np.float32) / 255.0
        t = (rows / depth)[:, None, None]
        out = out * (1 - darkness) * (1 - 0.35 * t * fade) + rgb(tint) * darkness
        # thin bright ripple lines that catch the light
        lines = np.zeros((depth, self.w), dtype=np.float32)
        for _ in range(depth // 9):
            r = int(self.rng.integers(0, depth))
            x0 = int(self.rng.integers(0, self.w))
            length = int(self.rng.integers(20, 160))
            lines[r, x0:x0 + length] = self.rng.uniform(0.1, 0.45)
        lines = np.asarray(Image.fromarray((lines * 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(1.0)),
                           dtype=np.float32) / 255.0
        out += out * lines[..., None] * 2.2
        self.img[h:] = out

    # ---------------------------------------------------------------- finishing

    def grade(self, shadows=NAVY, highlights=GOLD, amount=0.18, contrast=1.08):
        lum = (self.img @ np.array([0.299, 0.587, 0.114], dtype=np.float32))[..., None]
        lum = np.clip(lum, 0, 1)
        toned = rgb(shadows) * (1 - lum) + rgb(highlights) * lum
        self.img = self.img * (1 - amount) + toned * amount * (0.4 + lum)
        self.img = (self.img - 0.5) * contrast + 0.5

    def vignette(self, strength=0.65, radius=0.85, color=NAVY):
        xx, yy = self.coords()
        dx = (xx - self.w / 2) / (self.w / 2)
        dy = (yy - self.h / 2) / (self.h / 2)
        d = np.sqrt(dx * dx * 0.85 + dy * dy)
        m = np.clip((d - radius * 0.45) / (radius * 0.9), 0, 1) ** 1.6
        self.apply(m, color, strength)

    def grain(self, amount=0.035):
        n = self.rng.normal(0, amount, (self.h, self.w, 1)).astype(np.float32)
        self.img += n

    def finish(self, grade=True, vignette=0.6, grain=0.018):
        if grade:
            self.grade()
        if vignette:
            self.vignette(vignette)
        if grain:
            self.grain(grain)

    def image(self):
        return Image.fromarray((np.clip(self.img, 0, 1) * 255 + 0.5).astype(np.uint8), "RGB")


# -------------------------------------------------------------------- shapes

def arch_points(cx, base, width, height, steps=28):
    """Outline of a round-headed opening: straight jambs and a half-circle head."""
    r = width / 2
    spring = base - (height - r)
    pts = [(cx - r, base), (cx - r, spring)]
    for i in range(steps + 1):
        a = math.pi - math.pi * i / steps
        pts.append((cx + r * math.cos(a), spring - r * math.sin(a)))
    pts += [(cx + r, spring), (cx + r, base)]
    return pts


def pointed_arch_points(cx, base, width, height, steps=20):
    """A lancet: two arcs meeting at a point."""
    r = width
    spring = base - (height - width * 0.85)
    pts = [(cx - width / 2, base), (cx - width / 2, spring)]
    for i in range(steps + 1):
        a = math.pi * i / steps * 0.333
        pts.append((cx + width / 2 - r * math.cos(a), spring - r * math.sin(a)))
    for i in range(steps + 1):
        a = math.pi / 3 - math.pi * i / steps * 0.333
        pts.append((cx - width / 2 + r * math.cos(a), spring - r * math.sin(a)))
    pts += [(cx + width / 2, spring), (cx + width / 2, base)]
    return pts


def column(canvas, cx, top, bottom, width, color, capital=True, opacity=1.0, blur=0.0, fluting=None):
    shapes = [[(cx - width / 2, top), (cx + width / 2, top), (cx + width / 2, bottom), (cx - width / 2, bottom)]]
    if capital:
        cw, ch = width * 1.45, max(4, width * 0.35)
        shapes.append([(cx - cw / 2, top - ch), (cx + cw / 2, top - ch), (cx + width / 2, top + ch * 0.4),
                       (cx - width / 2, top + ch * 0.4)])
        shapes.append([(cx - cw / 2, bottom), (cx + cw / 2, bottom), (cx + cw / 2, bottom + ch * 0.6),
                       (cx - cw / 2, bottom + ch * 0.6)])
    canvas.polys(shapes, color, opacity, blur)
    if fluting:
        paths = [[(cx + width * f, top + 4), (cx + width * f, bottom - 2)] for f in (-0.25, 0, 0.25)]
        canvas.lines(paths, fluting, max(1, width * 0.05), 0.35, 0.6)


def stairs(canvas, x_left_near, x_right_near, y_near, x_left_far, x_right_far, y_far, count, tread, riser,
           opacity=1.0, edge=None):
    """Steps going away from the viewer, drawn far to near."""
    for i in range(count, 0, -1):
        t0, t1 = (i - 1) / count, i / count
        ya, yb = y_near + (y_far - y_near) * t0, y_near + (y_far - y_near) * t1
        la, lb = x_left_near + (x_left_far - x_left_near) * t0, x_left_near + (x_left_far - x_left_near) * t1
        ra, rb = x_right_near + (x_right_far - x_right_near) * t0, x_right_near + (x_right_far - x_right_near) * t1
        mid = ya + (yb - ya) * 0.45
        canvas.poly([(lb, yb), (rb, yb), (ra, mid), (la, mid)], tread, opacity)
        canvas.poly([(la, mid), (ra, mid), (ra, ya), (la, ya)], riser, opacity)
        if edge:
            canvas.lines([[(lb, yb), (rb, yb)]], edge, 1.2, 0.5 * opacity, 0.4)


def save_jpeg(image, path, size=None, quality=80):
    if size and image.size != size:
        image = image.resize(size, Image.LANCZOS)
    image.save(path, "JPEG", quality=quality, optimize=True, progressive=True)


# -------------------------------------------------------------------- perspective

class View:
    """A simple pinhole view: X to the right, Y up from the floor, Z away from the eye.

    With mirror set, heights are negated, which paints the reflection of the same world in a
    still water floor.
    """

    def __init__(self, canvas, vx=640.0, horizon=330.0, focal=620.0, eye=1.7, mirror=False):
        self.c, self.vx, self.hy, self.f, self.eye, self.mirror = canvas, vx, horizon, focal, eye, mirror

    def p(self, x, y, z):
        if self.mirror:
            y = -y
        return (self.vx + x * self.f / z, self.hy + (self.eye - y) * self.f / z)

    def floor_y(self, z):
        return self.hy + self.eye * self.f / z

    def quad(self, a, b, c_, d):
        return [self.p(*a), self.p(*b), self.p(*c_), self.p(*d)]

    def box_front(self, x0, x1, y0, y1, z):
        return self.quad((x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z))

    def wall(self, x, y0, y1, z0, z1):
        """A side wall plane at lateral position x, from depth z0 to z1."""
        return self.quad((x, y0, z0), (x, y0, z1), (x, y1, z1), (x, y1, z0))


def ripple_rows(canvas, y0, darkness=0.5, tint="#061018", amplitude=3.0, blur=1.2):
    """Turns the rows below y0 into rippled, darkened water."""
    y0 = int(y0)
    depth = canvas.h - y0
    if depth <= 0:
        return
    region = canvas.img[y0:].copy()
    rows = np.arange(depth, dtype=np.float32)
    shift = (np.sin(rows * 0.6) * amplitude * (0.4 + rows / depth)
             + canvas.rng.normal(0, amplitude * 0.3, depth)).astype(int)
    for i in range(depth):
        region[i] = np.roll(region[i], shift[i], axis=0)
    image = Image.fromarray((np.clip(region, 0, 1) * 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(blur))
    region = np.asarray(image, dtype=np.float32) / 255.0
    t = (rows / depth)[:, None, None]
    region = region * (1 - darkness) * (1 - 0.3 * t) + rgb(tint) * darkness
    lines = np.zeros((depth, canvas.w), dtype=np.float32)
    for _ in range(depth // 8):
        r = int(canvas.rng.integers(0, depth))
        x = int(canvas.rng.integers(0, canvas.w))
        lines[r, x:x + int(canvas.rng.integers(15, 120))] = canvas.rng.uniform(0.1, 0.5)
    lines = np.asarray(Image.fromarray((lines * 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(0.8)),
                       dtype=np.float32) / 255.0
    region += region * lines[..., None] * 2.0
    canvas.img[y0:] = region


def with_water(canvas, world, waterline, water_colours, darkness=0.45, amplitude=3.0, **view_args):
    """Paints world(canvas, view) twice: mirrored into the water below the waterline, then upright."""
    mirror = Canvas(canvas.w, canvas.h, int(canvas.rng.integers(1 << 30)))
    mirror.img = canvas.img.copy()
    mirror.vgradient(water_colours)
    world(mirror, View(mirror, mirror=True, **view_args))
    ripple_rows(mirror, waterline, darkness, amplitude=amplitude)
    canvas.img[int(waterline):] = mirror.img[int(waterline):]
    world(canvas, View(canvas, **view_args))
