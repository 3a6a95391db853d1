"""Scene pictures of The Sunken Vault, one painter per room.

Each painter takes a seed and returns a finished Canvas of 1280 by 720. They share a few
builders (a flooded corridor, an exterior under a dawn sky, a round chamber) and add their own
furniture on top.
"""

from __future__ import annotations

import math

import numpy as np

from paint import (GOLD, NAVY, Canvas, View, arch_points, column, mix, pointed_arch_points, rgb, stairs,
                   with_water)

W, H = 1280, 720

# Palettes: shadow, wall, fog, light, water
TEAL = dict(dark="#070e16", wall="#12242c", fog="#4f7f7c", light="#9fd8c6", water=[(0, "#0c1c22"), (1, "#050a10")],
            lamp="#e8b94a")
UMBER = dict(dark="#0d0a0a", wall="#2a1f19", fog="#7a5d40", light="#f0c77a", water=[(0, "#1a140f"), (1, "#070506")],
             lamp="#f4c25a")
SEA = dict(dark="#04100f", wall="#0e2624", fog="#2f7f6f", light="#7ff0c8", water=[(0, "#0a2420"), (1, "#030a0a")],
           lamp="#e9c45a")


def backdrop(c, pal, top=None, mid=None):
    c.vgradient([(0, top or pal["dark"]), (0.45, mid or pal["wall"]), (1, pal["dark"])])


def depth_colour(pal, t, near=None):
    """Near things are dark silhouettes; far things fade into the fog."""
    return mix(near or pal["dark"], pal["fog"], min(1.0, max(0.0, t)) * 0.75)


def corridor(c, pal, side="columns", back="arch", far=22.0, width=3.2, height=7.5, water=True, horizon=330,
             back_glow=1.0, count=7, vx=640, shafts=True, near=2.2):
    """A long hall receding to a lit opening, with furniture along both sides and a flooded floor."""

    def world(cv, v):
        # back wall with its opening
        bw = width * 3
        wall = v.box_front(-bw, bw, 0, 80, far)
        cv.poly(wall, depth_colour(pal, 0.85, pal["wall"]), 1.0)
        op = [v.p(x, y, far) for x, y in [(-1.2, 0), (1.2, 0)]]
        ox = (op[0][0] + op[1][0]) / 2
        ow = op[1][0] - op[0][0]
        base = op[0][1]
        if back == "arch":
            cv.poly(arch_points(ox, base, ow, ow * 1.9), pal["light"], 0.55, 1.5)
            cv.poly(arch_points(ox, base, ow * 0.78, ow * 1.55), pal["light"], 0.5, 4, "add")
        elif back == "door":
            cv.poly(arch_points(ox, base, ow * 1.3, ow * 2.3), mix(pal["wall"], pal["lamp"], 0.25), 0.9)
            cv.lines([[(ox, base - ow * 2.1), (ox, base)]], pal["light"], 3, 0.8, 2, "add")
        elif back == "round":
            r = ow * 0.9
            cv.ellipse((ox - r, base - 2 * r, ox + r, base), pal["light"], 0.5, 2)
            cv.ellipse((ox - r * 0.7, base - 1.7 * r, ox + r * 0.7, base - 0.3 * r), pal["light"], 0.6, 6, "add")
        # side furniture, far to near
        for i in range(count, 0, -1):
            z = near + (far - near - 0.8) * (i - 1) / max(1, count - 1)
            t = (z - near) / (far - near)
            col = depth_colour(pal, t)
            for sx in (-1, 1):
                x = sx * width
                if side == "columns":
                    a, b = v.p(x - 0.35, height, z), v.p(x + 0.35, 0, z)
                    column(cv, (a[0] + b[0]) / 2, min(a[1], b[1]), max(a[1], b[1]), abs(b[0] - a[0]), col)
                    rim = v.p(x - sx * 0.3, height * 0.5, z)
                    cv.lines([[(rim[0], a[1] + 6), (rim[0], b[1] - 4)]], pal["light"], max(1, 30 / z), 0.22 * (1 - t * 0.5), 1.2, "add")
                elif side == "arches":
                    a, b = v.p(x - 0.3, height, z), v.p(x + 0.3, 0, z)
                    column(cv, (a[0] + b[0]) / 2, a[1], b[1], abs(b[0] - a[0]), col, capital=False)
                elif side == "shelves":
                    z2 = z + (far - 3.0) / max(1, count - 1)
                    cv.poly(v.wall(x, 0, height, z, z2), col, 1.0)
                    for k in range(1, 7):
                        yk = height * k / 7
                        cv.lines([[v.p(x, yk, z), v.p(x, yk, z2)]], mix(col, pal["fog"], 0.35), max(1, 14 / z), 0.9)
                    book = mix(col, pal["lamp"], 0.18)
                    spines = []
                    for k in range(7):
                        y0, y1 = height * k / 7 + 0.05, height * (k + 1) / 7 - 0.12
                        zz = z
                        while zz < z2 - 0.08:
                            dz = float(cv.rng.uniform(0.06, 0.16))
                            hgt = y1 - float(cv.rng.uniform(0, 0.25))
                            spines.append(v.quad((x, y0, zz), (x, y0, zz + dz * 0.8), (x, hgt, zz + dz * 0.8), (x, hgt, zz)))
                            zz += dz
                    cv.polys(spines, book, 0.35 + 0.3 * (1 - t))
                elif side == "doors":
                    z2 = z + (far - 3.0) / max(1, count - 1)
                    cv.poly(v.wall(x, 0, height * 0.8, z, z2), col, 1.0)
                    d0, d1 = z + 0.25 * (z2 - z), z + 0.75 * (z2 - z)
                    cv.poly(v.wall(x, 0, 2.6, d0, d1), mix(col, "#000000", 0.45), 1.0)
                    rivets = [v.p(x, yy, zz) for yy in (0.4, 1.3, 2.2) for zz in (d0 + 0.1, d1 - 0.1)]
                    for rx, ry in rivets:
                        r = max(1.0, 10 / z)
                        cv.ellipse((rx - r, ry - r, rx + r, ry + r), pal["lamp"], 0.35 * (1 - t), 0.5, "add")
                elif side == "bunks":
                    z2 = z + (far - 3.0) / max(1, count - 1)
                    cv.poly(v.wall(x, 0, height * 0.75, z, z2), mix(col, "#000000", 0.3), 1.0)
                    for k in range(3):
                        yk = 0.5 + k * 1.45
                        slab = v.quad((x, yk, z), (x, yk, z2 - 0.2), (x - sx * 1.1, yk, z2 - 0.2), (x - sx * 1.1, yk, z))
                        cv.poly(slab + [], col, 1.0)
                        cv.poly(v.quad((x - sx * 1.1, yk, z), (x - sx * 1.1, yk, z2 - 0.2), (x - sx * 1.1, yk - 0.18, z2 - 0.2),
                                       (x - sx * 1.1, yk - 0.18, z)), mix(col, pal["fog"], 0.3), 1.0)
                elif side == "booths":
                    z2 = z + 0.9
                    x0, x1 = x - sx * 0.1, x - sx * 1.3
                    cv.poly(v.quad((x1, 0, z), (x1, 0, z2), (x1, 2.2, z2), (x1, 2.2, z)), mix(col, pal["fog"], 0.15), 1.0)
                    cv.poly(v.quad((x0, 0, z), (x1, 0, z), (x1, 2.2, z), (x0, 2.2, z)), col, 1.0)
                    cv.poly(v.quad((x0 - sx * 0.25, 1.1, z - 0.01), (x1 + sx * 0.25, 1.1, z - 0.01), (x1 + sx * 0.25, 1.8, z - 0.01),
                                   (x0 - sx * 0.25, 1.8, z - 0.01)), mix(col, pal["fog"], 0.25), 0.8)
                    cv.poly(v.quad((x0 + sx * 0.05, 2.2, z - 0.05), (x1 - sx * 0.05, 2.2, z - 0.05), (x1, 2.6, z + 0.45),
                                   (x0, 2.6, z + 0.45)), mix(col, pal["lamp"], 0.1), 1.0)
            # overhead ribs
            if side in ("columns", "arches", "shelves"):
                pts = [v.p(-width, height, z)]
                for k in range(1, 16):
                    a = math.pi * k / 16
                    pts.append(v.p(-width * math.cos(a), height + width * 0.7 * math.sin(a), z))
                pts.append(v.p(width, height, z))
                cv.lines([pts], col, max(1.5, 60 / z), 0.9)

    backdrop(c, pal)
    c.glow(vx, horizon + 40, 520, pal["fog"], 0.35 * back_glow)
    c.fog(pal["fog"], 0.18, 0.1, 0.75)
    view_args = dict(vx=vx, horizon=horizon)
    if water:
        waterline = View(c, **view_args).floor_y(far)
        with_water(c, world, waterline, pal["water"], **view_args)
    else:
        world(c, View(c, **view_args))
    if shafts:
        c.shafts([(vx - 60, 40, vx - 120, 200, 0, 600), (vx + 90, 30, vx + 150, 150, 0, 600)], pal["light"], 0.12)
    c.glow(vx, horizon + 40, 300, pal["light"], 0.25 * back_glow)
    return View(c, **view_args)


def sky_exterior(c, horizon=380, dawn=True):
    c.vgradient([(0, "#0b1120"), (0.32, "#1f2a3a"), (horizon / H * 0.95, "#6d6a63" if dawn else "#2b3644"),
                 (horizon / H, "#a88c5c" if dawn else "#3a4656"), (horizon / H + 0.01, "#2a2a28"), (1, "#0b0f14")])
    c.fog("#8a8e92", 0.18, 0.05, horizon / H, 0.1)


def masts(c, horizon, count=7, color="#151a20"):
    rng = c.rng
    for _ in range(count):
        x = float(rng.uniform(40, W - 40))
        hgt = float(rng.uniform(40, 150))
        tilt = float(rng.uniform(-0.25, 0.25))
        top = (x + tilt * hgt, horizon - hgt)
        c.lines([[(x, horizon + 4), top]], color, 3, 0.9)
        yard = horizon - hgt * float(rng.uniform(0.55, 0.8))
        c.lines([[(x + tilt * (horizon - yard) - 18, yard), (x + tilt * (horizon - yard) + 18, yard + 3)]], color, 2, 0.8)
        c.lines([[top, (x + 40, horizon + 2)]], color, 1, 0.4)


def eye_emblem(c, cx, cy, size, color=GOLD, opacity=1.0, glow=True):
    """The Reckoners' mark: a closed eye above three waves."""
    s = size
    lid = [(cx - s + 2 * s * i / 30, cy - 0.28 * s * math.sin(math.pi * i / 30)) for i in range(31)]
    lashes = [[(cx - s + 2 * s * i / 6, cy - 0.28 * s * math.sin(math.pi * i / 6)),
               (cx - s + 2 * s * i / 6 + (i - 3) * s * 0.05, cy - 0.28 * s * math.sin(math.pi * i / 6) + s * 0.22)]
              for i in range(1, 6)]
    under = [(cx - s + 2 * s * i / 30, cy + 0.08 * s * math.sin(math.pi * i / 30)) for i in range(31)]
    waves = []
    for k in range(3):
        y = cy + s * (0.55 + k * 0.3)
        waves.append([(cx - s * 0.9 + 1.8 * s * i / 40, y + 0.09 * s * math.sin(i / 40 * math.pi * 4)) for i in range(41)])
    paths = [lid, under] + lashes + waves
    if glow:
        c.lines(paths, color, max(2, s * 0.09), 0.45 * opacity, s * 0.12, "add")
    c.lines(paths, color, max(1.5, s * 0.05), opacity)


# =========================================================================== chapter one

def ebb_stair(seed):
    c = Canvas(W, H, seed)
    horizon = 330
    sky_exterior(c, horizon)
    c.glow(380, horizon, 600, "#c9a060", 0.25)
    masts(c, horizon, 9)
    # the vault's black flank rising from the mud far below
    c.poly([(520, horizon + 8), (560, horizon - 30), (980, horizon - 42), (1060, horizon + 8)], "#0a0e12", 1.0)
    for x in range(600, 1000, 70):
        c.poly(arch_points(x, horizon, 24, 30), "#1a2228", 0.9)
    # mud plain
    c.vgradient_region = None
    mud = [(0, horizon + 8), (W, horizon + 8), (W, H), (0, H)]
    c.poly(mud, "#1b1d1e", 1.0)
    c.fog("#8c8a84", 0.12, horizon / H, 0.6, 0.08)
    # shining wet streaks on the mud
    c.lines([[(float(x), horizon + 20 + i * 9), (float(x) + 60 + i * 8, horizon + 21 + i * 9)]
             for i, x in enumerate(c.rng.uniform(0, W, 26))], "#b9a67a", 1.5, 0.35, 1.0, "add")
    # the cut and its stair, dropping toward the vault
    c.poly([(300, H), (560, horizon + 30), (760, horizon + 30), (1020, H)], "#0d0f10", 1.0)
    stairs(c, 360, 960, H + 10, 575, 745, horizon + 40, 16, "#3a4340", "#141a1b", 1.0, "#8fa29a")
    # weed on the cut walls
    c.lines([[(float(x), float(y)), (float(x) + 2, float(y) + float(l))]
             for x, y, l in zip(c.rng.uniform(300, 570, 60), c.rng.uniform(horizon + 60, H, 60), c.rng.uniform(8, 30, 60))],
            "#2e4a34", 2, 0.7, 0.6)
    c.lines([[(float(x), float(y)), (float(x) - 2, float(y) + float(l))]
             for x, y, l in zip(c.rng.uniform(750, 1020, 60), c.rng.uniform(horizon + 60, H, 60), c.rng.uniform(8, 30, 60))],
            "#2e4a34", 2, 0.7, 0.6)
    c.glow(660, horizon + 60, 200, "#d4af37", 0.18)
    c.finish(vignette=0.7)
    return c


def barnacled_gate(seed):
    c = Canvas(W, H, seed)
    pal = TEAL
    c.vgradient([(0, "#070c12"), (0.5, "#15252b"), (0.83, "#0e1a1f"), (1, "#05080b")])
    c.fog(pal["fog"], 0.14, 0.0, 0.8)
    floor = 600
    # the wall of the vault and the two great doors under their arch
    c.rect((0, 0, W, floor), "#0b1418", 1.0)
    n = c.noise(0.04, 4)
    c.apply(np.clip(n - 0.4, 0, 1) * 1.5, "#2a3a3c", 0.35)
    c.poly(arch_points(640, floor, 520, 560), "#060a0d", 1.0)
    c.poly(arch_points(640, floor, 470, 520), "#1c2a2b", 1.0)
    for x0, x1 in ((410, 636), (644, 870)):
        c.rect((x0 + 14, 120, x1 - 14, floor - 10), "#223234", 0.9)
        for y in range(150, floor - 20, 74):
            c.rect((x0 + 24, y, x1 - 24, y + 56), "#182426", 1.0)
    # barnacle crust: pale speckles thick at the bottom, thinning upward
    x, y = c.coords()
    crust = (c.rng.random((H, W)) > 0.9) * (n > 0.45) * np.clip((y - 120) / 500, 0, 1) * (np.abs(x - 640) < 235) * (y < floor)
    c.apply(crust.astype(np.float32), "#a9b5ae", 0.55)
    # carved eyes in rows, like the figures of a ledger
    for row in range(6):
        for col in (-3, -2, -1, 1, 2, 3):
            eye_emblem(c, 640 + col * 68, 170 + row * 74, 15, "#5f7874", 0.55, glow=False)
    # the ring of pale light crawling around the seam
    cx, cy, rx, ry = 640, 360, 250, 300
    c.glow(cx, cy, 520, pal["light"], 0.18)
    c.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), pal["light"], 0.45, 10, "add", width=10)
    c.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), "#e8fff4", 0.7, 0.8, "add", width=2)
    hx, hy = cx + rx * math.cos(-0.7), cy + ry * math.sin(-0.7)
    c.glow(hx, hy, 110, "#e8fff4", 0.9)
    c.lines([[(640, 120), (640, floor)]], pal["light"], 2, 0.55, 2, "add")
    # wet flagstones mirroring it all
    c.reflect(floor, darkness=0.4, ripple=2.0, tint="#060c10")
    c.lines([[(0, floor + k * k * 1.6), (W, floor + k * k * 1.6)] for k in range(1, 10)], "#000000", 2, 0.35, 1)
    c.motes(60, (200, 60, 1080, floor), pal["light"], (0.8, 2), 0.5)
    c.finish(vignette=0.7)
    return c


def fallen_colonnade(seed):
    c = Canvas(W, H, seed)
    horizon = 330
    sky_exterior(c, horizon)
    c.glow(260, horizon, 520, "#b08a50", 0.25)
    masts(c, horizon, 4)
    water = 520
    # the vault's flank on the right, with the dark breach stove in by a fallen column
    c.poly([(760, 90), (W, 30), (W, water), (760, water)], "#0b1014", 1.0)
    n = c.noise(0.05, 4)
    x, y = c.coords()
    c.apply(np.clip(n - 0.45, 0, 1) * 2 * (x > 760) * (y < water), "#28343a", 0.5)
    breach = [(955, 250), (1010, 214), (1075, 262), (1092, 340), (1060, 430), (990, 446), (944, 380), (930, 300)]
    c.poly([(px + 10, py + 8) for px, py in breach], "#1e282c", 1.0)
    c.poly(breach, "#010203", 1.0)
    c.glow(1010, 340, 70, "#4f7f7c", 0.4)
    # the colonnade: columns marching away along the wall, some broken, three fallen across the gap
    for k in range(9, -1, -1):
        t = k / 9
        cx = 90 + 640 * (1 - (1 - t) ** 1.4)
        base = water + 10 - 120 * t
        hgt = 420 * (1 - t * 0.72)
        wid = 62 * (1 - t * 0.7)
        if k in (5, 6):
            continue
        col = mix("#05080a", "#55605f", t * 0.7)
        top = base - hgt
        if k in (4, 7):
            top = base - hgt * 0.45
        column(c, cx, top, base, wid, col, capital=k not in (4, 7), fluting="#7a8a88" if t < 0.6 else None)
        if k in (4, 7):
            c.poly([(cx - wid / 2, top), (cx - wid / 4, top - 14), (cx, top + 4), (cx + wid / 3, top - 10),
                    (cx + wid / 2, top)], col, 1.0)
        c.lines([[(cx + wid * 0.35, top + 8), (cx + wid * 0.35, base - 4)]], "#c9b07a", max(1, wid * 0.06), 0.3, 1, "add")
    # fallen columns lying across the trench
    for (x0, y0, x1, y1, r) in ((470, 470, 700, 430, 20), (500, 440, 690, 468, 16), (430, 500, 640, 470, 22)):
        d = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / d * r, (x1 - x0) / d * r
        c.poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], "#0c1012", 1.0)
        c.lines([[(x0 - nx * 0.6, y0 - ny * 0.6), (x1 - nx * 0.6, y1 - ny * 0.6)]], "#8a9a94", 1.5, 0.35, 1, "add")
    # the causeway along the top of the trench wall
    c.poly([(0, water + 20), (760, water - 110), (760, water - 96), (0, water + 60)], "#1b2022", 1.0)
    # black water in the trench
    c.reflect(water + 40, darkness=0.55, ripple=2.5, tint="#05090c")
    c.fog("#7d8a8c", 0.1, 0.3, 0.9)
    c.motes(40, (0, 0, W, H), "#c9d6cf", (0.6, 1.6), 0.35)
    c.finish(vignette=0.7)
    return c


def toll_hall(seed):
    c = Canvas(W, H, seed)
    corridor(c, TEAL, side="booths", back="arch", far=30, width=3.4, height=9, count=12, back_glow=0.6, near=3.5)
    v = View(c)
    # the one lit booth, far down the row
    bx, by = v.p(-2.6, 1.45, 15.6)
    c.glow(bx, by, 70, TEAL["lamp"], 0.9)
    c.glow(bx, by + 38, 40, TEAL["lamp"], 0.45)
    c.rect((bx - 7, by - 5, bx + 7, by + 9), "#f6dc8a", 0.9, 1.2)
    c.motes(70, (0, 40, W, 400), GOLD, (0.8, 2.2), 0.45)
    c.finish()
    return c


def wardens_barracks(seed):
    c = Canvas(W, H, seed)
    corridor(c, TEAL, side="bunks", back="door", far=16, width=3.0, height=5.5, count=6, water=False,
             back_glow=0.5, shafts=False)
    v = View(c)
    # pikes in racks leaning against the left wall
    pikes = []
    for k in range(9):
        z = 2.4 + k * 0.25
        b = v.p(-2.9, 0, z)
        t = v.p(-2.75, 3.6, z + 0.05)
        pikes.append([b, t])
    c.lines(pikes, "#2c2018", 5, 1.0)
    c.lines([[p[1], (p[1][0] + 6, p[1][1] - 18)] for p in pikes], "#6a3b1c", 6, 0.9, 0.5)
    # floor of wet flagstones
    lines = []
    for k in range(12):
        z = 2 + k * 1.2
        lines.append([v.p(-3, 0, z), v.p(3, 0, z)])
    c.lines(lines, "#3a5050", 1.2, 0.35, 0.5)
    c.glow(640, 330, 260, TEAL["lamp"], 0.18)
    c.finish(vignette=0.75)
    return c


def tide_chapel(seed):
    c = Canvas(W, H, seed)
    pal = TEAL
    water = 470
    c.vgradient([(0, "#05090d"), (0.55, "#122428"), (1, "#05090d")])
    c.glow(640, 260, 520, pal["fog"], 0.3)
    # the apse wall, a tall lancet window, the saint before it
    c.poly(pointed_arch_points(640, water, 420, 470), "#0f1e22", 1.0)
    c.poly(pointed_arch_points(640, 330, 170, 300), pal["light"], 0.6, 2)
    c.poly(pointed_arch_points(640, 330, 130, 260), "#e2fff4", 0.35, 10, "add")
    c.lines([[(640, 60), (640, 330)], [(560, 200), (720, 200)]], "#0f1e22", 8, 1.0)
    base, top = water, 120
    c.poly([(580, base), (592, top + 150), (604, top + 60), (620, top + 22), (640, top), (660, top + 22),
            (676, top + 60), (688, top + 150), (700, base)], "#04080b", 1.0)
    c.ellipse((596, top + 120, 684, top + 160), "#04080b", 1.0)
    c.lines([[(604, top + 60), (592, top + 150)], [(676, top + 60), (688, top + 150)]], pal["light"], 2, 0.35, 2, "add")
    # side walls with their own dim windows
    for sx in (-1, 1):
        for k, xw in enumerate((250, 90)):
            x0 = 640 + sx * (640 - xw)
            c.poly(pointed_arch_points(x0, 360 - k * 40, 60 - k * 10, 180 - k * 30), pal["light"], 0.15, 3)
    c.shafts([(640, 120, 620, 360, 80, 720)], pal["light"], 0.13, 26)
    # the flood with pews standing in it
    c.reflect(water, darkness=0.45, ripple=2.5, tint="#061014")
    for row in range(6):
        y = water + 26 + row * row * 7 + row * 10
        depth = 1 - row / 7
        w = 260 + row * 70
        for sx in (-1, 1):
            x0 = 640 + sx * 70
            x1 = 640 + sx * (70 + w)
            c.rect((min(x0, x1), y - 26 - row * 5, max(x0, x1), y - 18 - row * 4), "#03070a", 1.0)
            c.rect((min(x0, x1), y - 18 - row * 4, max(x0, x1), y), "#071014", 0.9)
            c.lines([[(min(x0, x1), y - 26 - row * 5), (max(x0, x1), y - 26 - row * 5)]], pal["light"], 1, 0.25 * depth, 0.8, "add")
    # the basin on its pedestal, glassy
    c.poly([(612, 560), (668, 560), (660, 640), (620, 640)], "#0b1418", 1.0)
    c.ellipse((582, 542, 698, 574), "#9fd8c6", 0.55, 1.5)
    c.glow(640, 556, 90, "#bff0df", 0.35)
    c.motes(50, (300, 80, 980, 560), pal["light"], (0.6, 1.8), 0.4)
    c.finish()
    return c


def cartographers_niche(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#05080b"), (0.5, "#101a1c"), (1, "#05080b")])
    # rough cave walls
    n = c.noise(0.08, 5)
    c.apply(np.clip(n - 0.35, 0, 1) * 1.2, "#23302c", 0.8)
    c.glow(800, 560, 520, "#e8b94a", 0.45)
    c.glow(800, 560, 170, "#f6d98a", 0.4)
    # the seated cartographer, knees drawn up, against the wall
    body = [(420, 640), (400, 470), (430, 380), (470, 350), (520, 360), (545, 420), (600, 430), (650, 520),
            (640, 600), (580, 640)]
    c.poly(body, "#050708", 1.0)
    c.ellipse((448, 290, 518, 370), "#050708", 1.0)
    c.poly([(440, 320), (528, 316), (520, 300), (450, 300)], "#050708", 1.0)
    # the roll of waxed paper in her hands
    c.poly([(560, 450), (630, 428), (636, 446), (566, 468)], "#cbb98a", 0.8, 0.8)
    c.lines([[(470, 350), (540, 330)]], GOLD, 2, 0.35, 1.2, "add")
    c.lines([[(545, 420), (600, 430), (650, 520)]], "#f3c66a", 2.5, 0.45, 2, "add")
    # the lantern, a small crab
    c.poly([(770, 640), (830, 640), (824, 540), (776, 540)], "#3a2a14", 1.0)
    c.poly([(764, 540), (836, 540), (800, 505)], "#2a1c0c", 1.0)
    c.ellipse((780, 550, 820, 630), "#ffe3a0", 0.95, 2)
    c.lines([[(760, 420), (1100, 300)], [(740, 640), (1180, 680)]], "#3a2c1a", 40, 0.3, 30)
    c.ellipse((690, 620, 722, 640), "#2b1c16", 1.0)
    c.lines([[(692, 628), (678, 618)], [(720, 628), (734, 618)]], "#2b1c16", 2, 1.0)
    c.motes(30, (600, 300, 1100, 600), "#f6d98a", (0.6, 1.4), 0.4)
    c.finish(vignette=0.8)
    return c


def sluice_gallery(seed):
    c = Canvas(W, H, seed)
    pal = TEAL
    v = corridor(c, pal, side="arches", back="door", far=24, width=5.0, height=8, water=False, count=8,
                 back_glow=0.7, shafts=False)
    # channels: parallel troughs converging on the far door, with racing white water
    for lane in (-3.2, -1.0, 1.2, 3.4):
        edge = [v.p(lane - 0.9, 0, 2.0), v.p(lane - 0.9, 0, 24), v.p(lane + 0.9, 0, 24), v.p(lane + 0.9, 0, 2.0)]
        c.poly(edge, "#061015", 1.0)
        streaks = []
        for _ in range(60):
            z = float(c.rng.uniform(2.2, 22))
            x = lane + float(c.rng.uniform(-0.75, 0.75))
            streaks.append([v.p(x, 0.02, z), v.p(x, 0.02, z + float(c.rng.uniform(0.4, 1.6)))])
        c.lines(streaks, "#cfe9e2", 1.6, 0.55, 0.8, "add")
    # the grating over the drain, and the false glint of gold beneath it
    gx, gy = v.p(0.1, 0, 4.2)
    c.ellipse((gx - 90, gy - 22, gx + 90, gy + 22), "#020406", 1.0)
    c.lines([[(gx + k, gy - 20), (gx + k * 1.1, gy + 20)] for k in range(-80, 90, 16)], "#3a4644", 3, 1.0)
    c.glow(gx + 20, gy + 4, 40, GOLD, 0.6)
    c.fog("#cfe9e2", 0.12, 0.45, 0.95)
    c.finish()
    return c


def pump_room(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#0a0d0e"), (0.55, "#2a2618"), (1, "#080909")])
    c.glow(640, 380, 600, "#b88a3a", 0.3)
    bronze, dark = "#3c3320", "#120f0a"
    # pipes climbing the walls
    for x, w in ((80, 60), (170, 36), (250, 80), (1000, 70), (1090, 40), (1170, 90)):
        c.rect((x, 0, x + w, H), dark, 1.0)
        c.rect((x + w * 0.15, 0, x + w * 0.3, H), "#8a6a30", 0.35, 2, "add")
        for y in range(60, H, 140):
            c.rect((x - 6, y, x + w + 6, y + 14), bronze, 1.0)
    c.lines([[(330, 120), (950, 120)], [(330, 160), (950, 160)]], dark, 26, 1.0)
    # three pumps like sleeping bulls
    for cx, s in ((400, 1.0), (640, 1.2), (880, 1.0)):
        c.ellipse((cx - 110 * s, 420 - 40 * s, cx + 110 * s, 620), dark, 1.0)
        c.rect((cx - 30 * s, 200, cx + 30 * s, 430), dark, 1.0)
        c.ellipse((cx - 110 * s, 420 - 40 * s, cx + 110 * s, 620), "#c99a48", 0.25, 3, "add", width=4)
        c.lines([[(cx - 24 * s, 210), (cx - 24 * s, 420)]], "#c99a48", 2, 0.3, 1.5, "add")
    # the great lever, and the gauges
    c.lines([[(760, 640), (820, 330)]], "#1a140c", 14, 1.0)
    c.ellipse((806, 310, 836, 340), "#5c4824", 1.0)
    for k, x in enumerate((430, 520, 610, 700)):
        c.ellipse((x, 250, x + 56, 306), "#d8cfae", 0.25, 1, "add")
        c.ellipse((x, 250, x + 56, 306), bronze, 1.0, 0, width=5)
        ang = -2.2 if k < 3 else -1.45
        c.lines([[(x + 28, 278), (x + 28 + 22 * math.cos(ang), 278 + 22 * math.sin(ang))]],
                "#a02a1a" if k == 3 else "#222", 2, 1.0)
    c.fog("#8a7a5a", 0.12, 0.3, 1.0)
    c.motes(40, (300, 100, 1000, 600), GOLD, (0.6, 1.6), 0.4)
    c.finish()
    return c


def ward_chamber(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#05080c"), (0.5, "#0f1a22"), (1, "#05080c")])
    # curved black wall with faint courses of stone
    for k in range(14):
        y = 60 + k * 36
        c.lines([[(0, y + 20), (640, y - 10), (W, y + 20)]], "#1a2830", 1.5, 0.5, 0.8)
    c.ellipse((180, 560, 1100, 700), "#0a141a", 1.0)
    # the standing ring of silver and its pale light
    cx, cy, rx, ry = 640, 360, 190, 250
    c.glow(cx, cy, 420, "#9fd8c6", 0.35)
    c.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), "#d8f6ee", 0.5, 10, "add", width=18)
    c.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), "#aab8b8", 1.0, 0.5, width=12)
    c.ellipse((cx - rx + 10, cy - ry + 10, cx + rx - 10, cy + ry - 10), "#eafffa", 0.7, 1.5, "add", width=3)
    c.ellipse((cx - rx * 0.8, cy - ry * 0.8, cx + rx * 0.8, cy + ry * 0.8), "#9fd8c6", 0.18, 30, "add")
    eye_emblem(c, cx, cy - ry - 8, 26, GOLD, 0.95)
    # the floor circle and the stair going down behind the ring
    c.ellipse((cx - 330, 580, cx + 330, 660), "#9fd8c6", 0.25, 3, "add", width=3)
    stairs(c, 560, 720, 610, 600, 680, 540, 6, "#1a2a30", "#081016", 0.8)
    c.motes(80, (300, 60, 980, 640), "#cff6ea", (0.6, 1.8), 0.5)
    c.finish()
    return c


def lower_landing(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#04080a"), (0.6, "#10201e"), (1, "#040607")])
    # the doors of the archive carved with ledgers, lit warm from within
    c.glow(640, 330, 520, "#c79a4a", 0.35)
    c.poly(arch_points(640, 560, 440, 500), "#1a140d", 1.0)
    for sx in (-1, 1):
        x0 = 640 + sx * 6
        x1 = 640 + sx * 206
        c.poly([(x0, 560), (x1, 560), (x1, 150), (x0, 100)], "#2a2014", 1.0)
        for row in range(6):
            y = 190 + row * 60
            c.rect((min(x0, x1) + 30, y, max(x0, x1) - 30, y + 40), "#3a2c18", 1.0)
            c.lines([[(min(x0, x1) + 40, y + 12 + k * 8), (max(x0, x1) - 40, y + 12 + k * 8)] for k in range(3)],
                    "#8a6a36", 1, 0.5)
    c.lines([[(640, 110), (640, 560)]], "#ffd98a", 3, 0.8, 3, "add")
    eye_emblem(c, 640, 170, 34, GOLD, 0.9)
    # the last wet steps of the stair, foreground
    stairs(c, 200, 1080, H + 20, 420, 860, 560, 7, "#263a34", "#0a1412", 1.0, "#6f8f84")
    c.lines([[(float(x), float(y)), (float(x) + 1, float(y) + float(l))]
             for x, y, l in zip(c.rng.uniform(200, 1080, 50), c.rng.uniform(560, H, 50), c.rng.uniform(6, 18, 50))],
            "#2e4a34", 2, 0.6, 0.5)
    c.motes(40, (300, 100, 980, 560), GOLD, (0.6, 1.8), 0.45)
    c.finish()
    return c


# =========================================================================== chapter two

def archive_gate(seed):
    c = Canvas(W, H, seed)
    pal = UMBER
    c.vgradient([(0, "#0a0c16"), (0.5, "#241a14"), (1, "#0b0808")])
    # the painted dome: blue above the tide line, stars in gold
    c.ellipse((-200, -520, 1480, 520), "#15203a", 1.0)
    for x, y, r in zip(c.rng.uniform(0, W, 140), c.rng.uniform(0, 300, 140), c.rng.uniform(0.8, 2.6, 140)):
        c.ellipse((x - r, y - r, x + r, y + r), GOLD, float(c.rng.uniform(0.4, 0.9)), 0.5, "add")
    # below the tide line the stars have run
    runs = [[(float(x), 300.0), (float(x) + float(c.rng.uniform(-3, 3)), 300 + float(c.rng.uniform(20, 90)))]
            for x in c.rng.uniform(0, W, 70)]
    c.lines(runs, "#6a5630", 1.5, 0.4, 1.2)
    c.lines([[(0, 300), (W, 300)]], "#4a3420", 8, 0.8, 2)
    c.rect((0, 300, W, H), "#1c140f", 0.55)
    # the arch onto the shelves, lamp-warm beyond
    c.glow(640, 470, 280, pal["lamp"], 0.4)
    c.poly(arch_points(640, 640, 300, 400), "#3a2a18", 1.0)
    c.poly(arch_points(640, 640, 250, 360), "#6a4a26", 1.0)
    for k in range(5):
        x = 530 + k * 55
        c.rect((x, 380, x + 44, 640), "#2a1c10", 1.0)
        for j in range(6):
            c.rect((x + 2, 390 + j * 42, x + 42, 392 + j * 42), "#a07a40", 0.6)
    c.poly(arch_points(640, 640, 250, 360), pal["lamp"], 0.18, 8, "add")
    c.rect((0, 640, W, H), "#0e0a08", 1.0)
    c.ellipse((300, 640, 980, 720), pal["lamp"], 0.1, 10, "add")
    c.finish()
    return c


def hall_of_ledgers(seed):
    c = Canvas(W, H, seed)
    pal = UMBER
    corridor(c, pal, side="shelves", back="arch", far=26, width=2.6, height=13, count=8, horizon=360, back_glow=0.8)
    v = View(c, horizon=360)
    # iron ladders against the shelves
    for sx, z in ((-1, 4.0), (1, 7.5), (-1, 12)):
        x = sx * 2.55
        a, b = v.p(x, 0, z), v.p(x, 9, z + 0.6)
        a2, b2 = v.p(x, 0, z + 0.4), v.p(x, 9, z + 1.0)
        c.lines([[a, b], [a2, b2]], "#0a0806", max(2, 16 / z), 1.0)
        c.lines([[v.p(x, k * 0.5, z + k * 0.033), v.p(x, k * 0.5, z + 0.4 + k * 0.033)] for k in range(18)],
                "#0a0806", max(1, 10 / z), 1.0)
    # floating pages on the water
    for _ in range(14):
        z = float(c.rng.uniform(2.5, 14))
        x = float(c.rng.uniform(-2, 2))
        p = v.p(x, 0, z)
        s = 60 / z
        c.poly([(p[0] - s, p[1]), (p[0] + s * 0.6, p[1] - s * 0.3), (p[0] + s, p[1] + s * 0.2), (p[0] - s * 0.4, p[1] + s * 0.4)],
               "#b89a68", 0.45)
    c.finish()
    return c


def copyists_cells(seed):
    c = Canvas(W, H, seed)
    pal = UMBER
    corridor(c, pal, side="doors", back="door", far=18, width=2.2, height=5, count=7, water=False, back_glow=0.4,
             shafts=False)
    # the dead copyist at his desk in the nearest cell, lit green through the lens
    c.rect((760, 470, 1060, 500), "#0d0907", 1.0)
    c.rect((780, 500, 800, 640), "#0d0907", 1.0)
    c.rect((1020, 500, 1040, 640), "#0d0907", 1.0)
    c.poly([(900, 470), (880, 380), (905, 330), (950, 320), (980, 350), (985, 420), (1000, 470)], "#0b0807", 1.0)
    c.ellipse((915, 280, 965, 330), "#0b0807", 1.0)
    c.lines([[(905, 400), (860, 460), (835, 468)]], "#d8c8a8", 3, 0.55)
    c.glow(820, 460, 150, "#7ff0a0", 0.45)
    c.ellipse((800, 450, 840, 474), "#aef5c0", 0.8, 1.5, "add", width=3)
    c.glow(640, 360, 160, pal["lamp"], 0.15)
    c.finish(vignette=0.75)
    return c


def reading_gallery(seed):
    c = Canvas(W, H, seed)
    pal = UMBER
    c.vgradient([(0, "#0a0808"), (0.45, "#2c2016"), (1, "#090707")])
    c.glow(640, 300, 520, pal["lamp"], 0.28)
    # the great index: a drum of bronze plates turning on its axle
    cx, top, bot, rx = 640, 120, 470, 190
    c.rect((cx - rx, top, cx + rx, bot), "#3a2c1a", 1.0)
    for k in range(13):
        a = (k / 13) * math.pi
        x = cx - rx * math.cos(a)
        shade = 0.35 + 0.6 * math.sin(a)
        c.lines([[(x, top), (x, bot)]], "#0e0a06", 3, 1.0)
        c.rect((x + 2, top + 8, x + 2 + 2 * rx / 13 * math.sin(a) - 4, bot - 8), mix("#3a2c1a", "#c8a060", shade * 0.5), 1.0)
        for j in range(12):
            y = top + 20 + j * 26
            c.lines([[(x + 6, y), (x + 2 * rx / 13 * math.sin(a) - 4, y)]], "#1a120a", 1, 0.6)
    c.ellipse((cx - rx, top - 26, cx + rx, top + 26), "#4a3820", 1.0)
    c.ellipse((cx - rx, bot - 26, cx + rx, bot + 26), "#1a140c", 1.0)
    c.lines([[(cx - rx - 60, (top + bot) / 2), (cx + rx + 60, (top + bot) / 2)]], "#0e0a06", 12, 1.0)
    # the gallery rail sweeping around in front, with chained lecterns
    c.ellipse((-300, 500, 1580, 900), "#0c0908", 1.0)
    c.ellipse((-300, 500, 1580, 900), pal["lamp"], 0.35, 1.5, "add", width=4)
    for x in (120, 300, 980, 1160):
        c.poly([(x - 30, 520), (x + 30, 520), (x + 14, 600), (x - 14, 600)], "#0c0908", 1.0)
        c.poly([(x - 40, 505), (x + 40, 495), (x + 36, 520), (x - 36, 528)], "#2a1d12", 1.0)
    c.fog("#6a5238", 0.12, 0.1, 0.8)
    c.motes(50, (200, 60, 1080, 500), GOLD, (0.6, 1.6), 0.4)
    c.finish()
    return c


def tithe_scale(seed):
    c = Canvas(W, H, seed)
    pal = UMBER
    c.vgradient([(0, "#070606"), (0.55, "#211912"), (1, "#070606")])
    c.shafts([(640, 120, 640, 520, 0, 720)], "#f0c77a", 0.16, 30)
    c.glow(640, 320, 420, pal["lamp"], 0.22)
    bronze = "#2f3a26"
    # mast and beam of the balance, tilted a little
    c.rect((626, 90, 654, 640), "#0e0c09", 1.0)
    c.poly([(560, 640), (720, 640), (690, 600), (590, 600)], "#0e0c09", 1.0)
    tilt = 0.08
    lx, ly = 640 - 360, 150 + 360 * tilt
    rx, ry = 640 + 360, 150 - 360 * tilt
    c.lines([[(lx, ly), (rx, ry)]], "#0e0c09", 16, 1.0)
    c.lines([[(lx, ly - 6), (rx, ry - 6)]], "#b08a48", 2, 0.4, 1, "add")
    c.ellipse((626, 136, 654, 164), "#b08a48", 0.8)
    for (x, y, drop, heap) in ((lx, ly, 330, True), (rx, ry, 270, False)):
        c.lines([[(x, y), (x - 110, y + drop)], [(x, y), (x + 110, y + drop)], [(x, y), (x, y + drop)]], "#0e0c09", 3, 1.0)
        c.ellipse((x - 130, y + drop - 20, x + 130, y + drop + 30), bronze, 1.0)
        c.ellipse((x - 130, y + drop - 20, x + 130, y + drop + 30), "#9ab080", 0.3, 1.5, "add", width=3)
        if heap:
            c.ellipse((x - 80, y + drop - 60, x + 80, y + drop + 10), "#3f4a2a", 1.0)
            c.ellipse((x - 60, y + drop - 55, x + 40, y + drop - 20), "#7a8a50", 0.35, 6, "add")
    c.motes(60, (250, 40, 1030, 620), GOLD, (0.6, 1.8), 0.45)
    c.finish()
    return c


def bindery(seed):
    c = Canvas(W, H, seed)
    pal = UMBER
    c.vgradient([(0, "#080606"), (0.5, "#1e1812"), (1, "#070505")])
    c.glow(500, 360, 460, pal["lamp"], 0.22)
    # screw presses in a row, like gallows
    for k, x in enumerate((180, 420, 660)):
        s = 1.0 - k * 0.12
        top = 150 + k * 30
        base = 600 - k * 20
        col = mix("#0b0806", "#3a2c20", k * 0.25)
        c.rect((x - 90 * s, top, x - 70 * s, base), col, 1.0)
        c.rect((x + 70 * s, top, x + 90 * s, base), col, 1.0)
        c.rect((x - 100 * s, top - 20 * s, x + 100 * s, top + 10 * s), col, 1.0)
        c.rect((x - 10 * s, top + 10, x + 10 * s, top + 140 * s), col, 1.0)
        c.lines([[(x - 8 * s, top + 20 + j * 14 * s), (x + 8 * s, top + 26 + j * 14 * s)] for j in range(8)],
                "#8a6a3a", 2, 0.4)
        c.rect((x - 70 * s, base - 120 * s, x + 70 * s, base - 90 * s), col, 1.0)
    # the vat and the eye in it
    c.ellipse((820, 470, 1200, 560), "#0c0a08", 1.0)
    c.rect((820, 515, 1200, 680), "#0c0a08", 1.0)
    c.ellipse((840, 480, 1180, 545), "#1f2a1c", 1.0)
    c.lines([[(870, 515), (950, 500), (1030, 522), (1110, 505)]], "#0a0e08", 10, 1.0, 2)
    c.ellipse((1040, 500, 1056, 512), "#e8d27a", 0.9, 0.8, "add")
    c.glow(1048, 506, 30, "#e8d27a", 0.5)
    c.fog("#6a5238", 0.1, 0.2, 0.9)
    c.finish(vignette=0.75)
    return c


def flooded_stacks(seed):
    c = Canvas(W, H, seed)
    pal = UMBER
    horizon = 300
    c.vgradient([(0, "#050506"), (horizon / H, "#1a1510"), (horizon / H + 0.002, "#0c0a08"), (1, "#030303")])
    c.glow(640, horizon, 500, "#6a4a2a", 0.25)

    def world(cv, v):
        for row in range(10, 0, -1):
            z = 2.5 + row * 2.0
            col = mix("#060504", "#4a3a2a", row / 10 * 0.6)
            for x in (-5.5, -2.6, 0.4, 3.2):
                cv.poly(v.box_front(x, x + 1.8, 0, 0.7, z), col, 1.0)
                cv.poly(v.quad((x, 0.7, z), (x + 1.8, 0.7, z), (x + 1.8, 0.7, z + 0.5), (x, 0.7, z + 0.5)),
                        mix(col, "#8a6a40", 0.25), 1.0)
            if row in (3, 5, 9):
                px, py = v.p(-2.6 + 0.9, 0.45, z)
                s = 40 / z
                cv.rect((px - s, py - s * 0.5, px + s, py + s * 0.5), GOLD, 0.8)

    with_water(c, world, horizon, [(0, "#0e0c09"), (1, "#030303")], darkness=0.35, horizon=horizon)
    # a trembling lantern path across the water
    for k in range(28):
        y = horizon + 20 + k * 14
        w = 8 + k * 4
        x = 640 + float(c.rng.normal(0, 6 + k))
        c.rect((x - w / 2, y, x + w / 2, y + 2), pal["lamp"], 0.35 * (1 - k / 40), 1, "add")
    c.fog("#6a5a4a", 0.14, 0.35, 0.7, 0.1)
    c.finish()
    return c


def index_well(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#0b0a0a"), (1, "#000000")])
    # looking down the shaft: square rims shrinking into the dark
    for k in range(14):
        s = 1.0 / (1 + k * 0.35)
        w, h = 1100 * s, 760 * s
        col = mix("#3a2e22", "#000000", min(1, k / 9))
        c.rect((640 - w / 2, 380 - h / 2, 640 + w / 2, 380 + h / 2), col, 1.0)
        c.rect((640 - w / 2 + 14 * s, 380 - h / 2 + 14 * s, 640 + w / 2 - 14 * s, 380 + h / 2 - 14 * s),
               mix(col, "#000000", 0.45), 1.0)
    c.glow(640, 380, 120, "#0e2a30", 0.5)
    # chains dropping into the depths, with index plates hanging on them
    for x0, phase in ((470, 0.0), (560, 1.3), (720, 2.1), (820, 0.7)):
        path = [(x0 + 20 * math.sin(phase + t * 3), -10 + t * 760) for t in np.linspace(0, 1, 20)]
        path = [(640 + (x - 640) * (1 - 0.6 * y / 760), y) for x, y in path]
        c.lines([path], "#1c160e", 4, 1.0)
        c.lines([path], "#b08a48", 1, 0.35, 0.5, "add")
        for t in (0.15, 0.32, 0.5, 0.68):
            x, y = path[int(t * 19)]
            s = 1 - 0.6 * t
            c.poly([(x - 26 * s, y), (x + 26 * s, y - 6 * s), (x + 26 * s, y + 30 * s), (x - 26 * s, y + 36 * s)],
                   "#5a4426", 1.0)
            c.lines([[(x - 20 * s, y + 10 * s + j * 6 * s), (x + 20 * s, y + 6 * s + j * 6 * s)] for j in range(3)],
                    "#1a120a", 1, 0.7)
    # the grille edge in the foreground
    c.lines([[(float(x), 0), (float(x), 90)] for x in range(0, W, 60)], "#0a0806", 8, 1.0)
    c.lines([[(0, 90), (W, 90)]], "#0a0806", 14, 1.0)
    c.glow(600, 40, 200, "#f4c25a", 0.25)
    c.finish(vignette=0.85)
    return c


def archivists_study(seed):
    c = Canvas(W, H, seed)
    pal = UMBER
    c.vgradient([(0, "#0a0706"), (0.5, "#2a1d14"), (1, "#0a0706")])
    # shelves of tidy ledgers, spines aligned
    for row in range(5):
        y = 90 + row * 92
        c.rect((0, y + 80, W, y + 90), "#120c08", 1.0)
        x = 10.0
        while x < W:
            w = float(c.rng.uniform(14, 26))
            c.rect((x, y + 14, x + w - 3, y + 80), mix("#3a2818", "#6a4a2a", float(c.rng.random())), 1.0)
            x += w
    c.rect((0, 0, W, H), "#0a0706", 0.45)
    c.glow(520, 300, 380, pal["lamp"], 0.55)
    c.glow(520, 300, 110, "#ffe6a8", 0.5)
    # the lamp
    c.poly([(505, 330), (535, 330), (528, 290), (512, 290)], "#2a1c10", 1.0)
    c.ellipse((498, 250, 542, 300), "#ffe6a8", 0.8, 3)
    # the high desk and the Keeper at it, hair floating as though under water
    c.poly([(600, 420), (1000, 380), (1000, 400), (600, 445)], "#140d08", 1.0)
    c.rect((620, 440, 640, 660), "#140d08", 1.0)
    c.rect((960, 400, 980, 660), "#140d08", 1.0)
    c.poly([(760, 660), (740, 470), (770, 360), (820, 330), (870, 360), (890, 470), (900, 660)], "#070505", 1.0)
    c.ellipse((795, 240, 855, 320), "#070505", 1.0)
    hair = []
    for a in np.linspace(-3.0, -0.2, 22):
        pts = []
        for k in range(8):
            r = 28 + k * 11
            b = a + 0.25 * math.sin(k * 0.9 + a * 4)
            pts.append((825 + r * math.cos(b), 275 + r * math.sin(b) * 0.9 - k * 3))
        hair.append(pts)
    c.lines(hair, "#070505", 4, 0.55, 2.5)
    c.lines([[(780, 380), (720, 405), (700, 412)]], "#070505", 12, 1.0)
    c.lines([[(700, 412), (698, 470)], [(704, 412), (708, 480)]], "#050403", 2, 0.9, 0.6)
    c.lines([[(770, 360), (740, 470)]], pal["lamp"], 2, 0.4, 2, "add")
    c.finish(vignette=0.75)
    return c


def sealed_stair(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#080706"), (0.5, "#1e1912"), (1, "#060505")])
    c.glow(640, 380, 460, "#7ff0c8", 0.2)
    # the bronze door: a single open page
    x0, y0, x1, y1 = 430, 110, 850, 640
    c.rect((x0 - 16, y0 - 16, x1 + 16, y1 + 16), "#7ff0c8", 0.45, 10, "add")
    c.rect((x0, y0, x1, y1), "#4a3a1c", 1.0)
    c.rect((x0 + 10, y0 + 10, x1 - 10, y1 - 10), "#5e4a24", 1.0)
    c.lines([[(x0 + 40, y), (x1 - 40, y)] for y in range(y0 + 60, y1 - 90, 26)], "#2e2410", 2, 0.8)
    c.lines([[(x, y0 + 50), (x, y1 - 90)] for x in (x0 + 130, x0 + 260, x1 - 70)], "#2e2410", 2, 0.8)
    c.lines([[(x0 + 60, y1 - 60), (x1 - 120, y1 - 60)]], "#1a1408", 3, 1.0)
    c.ellipse((x1 - 110, y1 - 80, x1 - 70, y1 - 40), "#1a1408", 1.0)
    c.rect((610, y0 + 24, 670, y0 + 40), "#0a0805", 1.0)
    eye_emblem(c, 640, y0 + 80, 30, "#c9a25a", 0.8, glow=False)
    c.rect((x0, y0, x1, y1), "#c9a25a", 0.25, 2, "add")
    stairs(c, 300, 980, H + 10, 430, 850, 640, 4, "#2a2218", "#0c0a08", 1.0)
    c.motes(40, (380, 80, 900, 640), "#7ff0c8", (0.6, 1.6), 0.4)
    c.finish()
    return c


# =========================================================================== chapter three

def coin_stair(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#040807"), (0.6, "#0f2a26"), (1, "#061010")])
    c.glow(660, 620, 520, "#4fe0b0", 0.45)
    # steps winding down and to the right, each paved with coins
    for k in range(11, -1, -1):
        t = k / 11
        cx = 560 + 220 * math.sin(t * 2.4)
        y = 700 - 520 * (1 - t) ** 0.9 if False else 200 + 500 * (1 - t)
        w = 900 * (1 - t * 0.75)
        d = 55 * (1 - t * 0.7)
        tread = mix("#2a3a30", "#0c1512", t)
        c.poly([(cx - w / 2, y), (cx + w / 2, y), (cx + w / 2 - 20, y - d), (cx - w / 2 + 20, y - d)], tread, 1.0)
        c.rect((cx - w / 2, y, cx + w / 2, y + d * 0.5), mix("#0a1210", "#020404", t), 1.0)
        for _ in range(int(60 * (1 - t) + 8)):
            x = float(c.rng.uniform(cx - w / 2 + 25, cx + w / 2 - 25))
            yy = float(c.rng.uniform(y - d + 4, y - 4))
            r = 7 * (1 - t * 0.7)
            gold = c.rng.random() < 0.35
            c.ellipse((x - r, yy - r * 0.45, x + r, yy + r * 0.45), GOLD if gold else "#8a8a7a", 0.35 + 0.4 * (1 - t))
    c.rect((0, 0, 150, H), "#030505", 0.9, 30)
    c.rect((W - 150, 0, W, H), "#030505", 0.9, 30)
    c.motes(60, (200, 100, 1100, 700), "#7ff0c8", (0.6, 1.8), 0.45)
    c.finish()
    return c


def counting_house(seed):
    c = Canvas(W, H, seed)
    pal = SEA
    c.vgradient([(0, "#050a0a"), (0.5, "#132724"), (1, "#050808")])
    v = View(c, horizon=300, focal=600, eye=2.4)
    # rows of desks with brass clerks, hanging green lamps above
    for z in np.linspace(16, 2.6, 9):
        t = (z - 2.6) / 13.4
        col = mix("#060a0a", "#3a5650", t * 0.7)
        brass = mix("#3a2e16", "#3a5650", t * 0.7)
        for x in (-4.2, -1.6, 1.6, 4.2):
            c.poly(v.box_front(x - 0.8, x + 0.8, 0.9, 1.05, z), col, 1.0)
            c.poly(v.box_front(x - 0.75, x - 0.65, 0, 0.9, z), col, 1.0)
            c.poly(v.box_front(x + 0.65, x + 0.75, 0, 0.9, z), col, 1.0)
            hx, hy = v.p(x, 1.75, z + 0.4)
            s = 110 / z
            c.poly([(hx - s * 0.35, hy + s * 0.8), (hx - s * 0.3, hy + s * 0.1), (hx + s * 0.3, hy + s * 0.1),
                    (hx + s * 0.35, hy + s * 0.8)], brass, 1.0)
            c.ellipse((hx - s * 0.2, hy - s * 0.35, hx + s * 0.2, hy + s * 0.1), brass, 1.0)
            c.lines([[(hx + s * 0.25, hy + s * 0.3), (hx + s * 0.55, hy + s * 0.55)]], brass, max(1, s * 0.08), 1.0)
        for x in (-2.9, 0, 2.9):
            lx, ly = v.p(x, 3.6, z)
            c.lines([[(lx, 0), (lx, ly)]], col, 1, 0.7)
            r = 60 / z
            c.ellipse((lx - r, ly - r * 0.6, lx + r, ly + r * 0.6), pal["light"], 0.55 * (1 - t * 0.6), 1, "add")
            c.glow(lx, ly, r * 6, pal["light"], 0.12 * (1 - t * 0.5))
    c.fog(pal["fog"], 0.1, 0.2, 0.8)
    c.finish()
    return c


def hall_of_pillars(seed):
    c = Canvas(W, H, seed)
    pal = SEA
    c.vgradient([(0, "#020605"), (0.4, "#0b1d1b"), (1, "#020605")])

    def world(cv, v):
        for z in np.linspace(30, 3, 10):
            t = (z - 3) / 27
            col = mix("#020605", "#1f4a42", t * 0.7)
            for x in (-7.5, -3.2, 3.2, 7.5):
                xx = x + (0.9 if int(z) % 2 else -0.9)
                a, b = v.p(xx - 0.7, 16, z), v.p(xx + 0.7, 0, z)
                column(cv, (a[0] + b[0]) / 2, a[1], b[1], abs(b[0] - a[0]), col, capital=False)
                edge = a[0] + (b[0] - a[0]) * (0.85 if x < 0 else 0.15)
                cv.lines([[(edge, a[1]), (edge, b[1])]], pal["light"], max(1.0, 18 / z), 0.35 * (1 - t * 0.6), 1.5, "add")
        # the causeway of stepping stones
        for z in np.linspace(26, 2.5, 16):
            cv.poly(v.quad((-0.5, 0.05, z), (0.5, 0.05, z), (0.5, 0.05, z + 0.6), (-0.5, 0.05, z + 0.6)), "#1a2a26", 1.0)
        # the round door at the far end, green from within
        dx, dy = v.p(0, 2.5, 30)
        cv.ellipse((dx - 44, dy - 44, dx + 44, dy + 44), "#0c1a14", 1.0)
        cv.ellipse((dx - 44, dy - 44, dx + 44, dy + 44), pal["light"], 0.9, 2, "add", width=5)
        cv.ellipse((dx - 24, dy - 24, dx + 24, dy + 24), pal["light"], 0.5, 2, "add", width=3)

    horizon = 330
    with_water(c, world, View(c, horizon=horizon).floor_y(30), SEA["water"], darkness=0.4, horizon=horizon)
    # spears of daylight from cracks above, glowing where they touch the water
    spots = [(380, 540), (760, 470), (980, 600), (560, 430)]
    c.shafts([(x + 40, 12, x, 40, 0, y) for x, y in spots], "#cfeee4", 0.28, 6)
    for x, y in spots:
        c.ellipse((x - 60, y - 10, x + 60, y + 10), pal["light"], 0.45, 6, "add")
    c.glow(640, 330, 120, pal["light"], 0.35)
    c.motes(90, (0, 0, W, 600), "#cfeee4", (0.5, 1.5), 0.45)
    c.finish()
    return c


def orrery_of_tides(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#040707"), (0.5, "#102220"), (1, "#040606")])
    c.glow(640, 330, 500, "#2f7f6f", 0.35)
    cx, cy = 640, 330
    # tide wheels and orbits, seen at a slant
    for k, r in enumerate((90, 150, 210, 270, 330, 390)):
        c.ellipse((cx - r * 1.4, cy - r * 0.45, cx + r * 1.4, cy + r * 0.45), "#b8c8c0", 0.35, 0.6, width=2)
    c.ellipse((cx - 40, cy - 40, cx + 40, cy + 40), "#3a3020", 1.0)
    c.ellipse((cx - 40, cy - 40, cx + 40, cy + 40), GOLD, 0.7, 1, "add", width=3)
    for k, (r, a) in enumerate(((90, 0.4), (150, 2.1), (210, 3.5), (270, 5.2), (330, 1.2), (390, 4.4))):
        x, y = cx + r * 1.4 * math.cos(a), cy + r * 0.45 * math.sin(a)
        c.lines([[(cx, cy), (x, y)]], "#5a4a26", 4, 1.0)
        c.lines([[(cx, cy), (x, y)]], GOLD, 1, 0.45, 0.5, "add")
        m = 12 + k * 2
        c.ellipse((x - m, y - m, x + m, y + m), "#dfe8e4", 0.9)
        c.ellipse((x - m + m * 0.5, y - m, x + m + m * 0.5, y + m), "#0a1412", 0.85)
        c.glow(x, y, m * 3, "#dfe8e4", 0.25)
        # a little wheel of carved waves trailing each moon
        wx, wy = x - 40 * math.cos(a), y - 14 * math.sin(a) + 24
        c.ellipse((wx - 18, wy - 18, wx + 18, wy + 18), "#6a5a30", 0.9, 0, width=4)
    # the dome's ribs
    for k in range(9):
        a = math.pi * (k + 0.5) / 9
        c.lines([[(cx, -200), (cx + 900 * math.cos(a) * 1.2, 720)]], "#0a1412", 6, 0.6)
    c.motes(60, (200, 60, 1080, 640), GOLD, (0.6, 1.6), 0.4)
    c.finish()
    return c


def strongroom_gallery(seed):
    c = Canvas(W, H, seed)
    pal = dict(SEA, wall="#1a2220", fog="#4a6a62")
    corridor(c, pal, side="doors", back="door", far=22, width=2.4, height=4.2, count=8, water=True, horizon=320,
             back_glow=0.7, shafts=False)
    v = View(c, horizon=320)
    # the bulging guild door on the right, nearest
    x0, y0 = v.p(2.4, 2.7, 3.0)
    x1, y1 = v.p(2.4, 0, 4.6)
    c.ellipse((x0 - 30, y0, x1 + 40, y1), "#c9a25a", 0.18, 10, "add")
    c.lines([[(x0 + 10, y0 + 40), (x1 - 10, y0 + 60)], [(x0 + 10, y0 + 40), (x1 - 5, y1 - 40)]], "#e8c87a", 2, 0.3, 1.5, "add")
    c.finish()
    return c


def drowned_treasury(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#0a0904"), (0.45, "#3a2e10"), (0.55, "#0e1a14"), (1, "#030605")])
    # golden ripples thrown on the vault ceiling
    n = c.noise(0.05, 4)
    caustic = np.clip(1 - np.abs(n - 0.5) * 14, 0, 1) * 0.6
    band = np.zeros_like(caustic)
    band[:330] = np.linspace(1, 0.2, 330)[:, None]
    c.apply(caustic * band, GOLD, 0.35, "add")
    for x in (0, 420, 860, 1280):
        c.poly(arch_points(x, 360, 400, 420), "#0a0904", 0.0)
    c.lines([[(float(x), 0), (float(x) + 60, 360)] for x in (210, 640, 1070)], "#0a0904", 30, 0.8, 4)
    # gold dunes beneath the water, rising toward a chest on its plinth
    for k in range(7):
        y = 380 + k * 50
        pts = [(0, H)] + [(float(x), y - 40 * math.sin(x / 200 + k) - 20 * math.sin(x / 90 + 2 * k)) for x in range(0, W + 40, 40)] + [(W, H)]
        c.poly(pts, mix("#6a5010", "#1a1608", k / 7), 0.8)
    c.rect((560, 330, 720, 400), "#1a1208", 1.0)
    c.rect((548, 400, 732, 470), "#0a0804", 1.0)
    c.lines([[(560, 345), (720, 345)], [(560, 385), (720, 385)]], "#8a6a2a", 3, 0.8)
    # water surface over everything below the steps
    c.rect((0, 360, W, H), "#0e3a30", 0.35)
    c.lines([[(float(x), 360.0 + float(y)), (float(x) + 90, 360.0 + float(y))]
             for x, y in zip(c.rng.uniform(0, W, 40), c.rng.uniform(0, 360, 40))], "#e8d27a", 1.2, 0.3, 1, "add")
    c.glow(640, 420, 300, GOLD, 0.3)
    c.finish()
    return c


def heart_door(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#030706"), (0.5, "#0e2220"), (1, "#030605")])
    cx, cy, r = 640, 330, 270
    c.glow(cx, cy, 520, "#4fe0b0", 0.35)
    c.ellipse((cx - r - 20, cy - r - 20, cx + r + 20, cy + r + 20), "#7ff0c8", 0.5, 16, "add")
    c.ellipse((cx - r, cy - r, cx + r, cy + r), "#1e3a2e", 1.0)
    for k, rr in enumerate((r - 20, r - 70, r - 130)):
        c.ellipse((cx - rr, cy - rr, cx + rr, cy + rr), "#4a6a4a", 0.8, 0, width=6)
    # tide-lock wheels around the rim, each with its bolt
    for k in range(10):
        a = 2 * math.pi * k / 10 - math.pi / 2
        wx, wy = cx + (r - 45) * math.cos(a), cy + (r - 45) * math.sin(a)
        c.ellipse((wx - 26, wy - 26, wx + 26, wy + 26), "#2a4030", 1.0)
        c.ellipse((wx - 26, wy - 26, wx + 26, wy + 26), "#c9e0a0", 0.35, 1, "add", width=3)
        for j in range(6):
            b = a * 3 + j * math.pi / 3
            c.lines([[(wx, wy), (wx + 24 * math.cos(b), wy + 24 * math.sin(b))]], "#0c1a14", 2, 1.0)
        bx, by = cx + (r - 100) * math.cos(a), cy + (r - 100) * math.sin(a)
        c.lines([[(wx, wy), (bx, by)]], "#0c1a14", 10, 1.0)
    c.ellipse((cx - 70, cy - 70, cx + 70, cy + 70), "#0c1a14", 1.0)
    eye_emblem(c, cx, cy - 10, 44, GOLD, 0.9)
    c.rect((cx - 120, cy + 110, cx + 120, cy + 150), "#2a4030", 1.0)
    c.lines([[(cx - 100, cy + 135), (cx + 100, cy + 135)]], "#0c1a14", 2, 1.0)
    # the causeway and the shivering water
    c.poly([(560, H), (720, H), (670, 610), (610, 610)], "#0e1a16", 1.0)
    for k in range(8):
        rr = 80 + k * 70
        c.ellipse((cx - rr * 1.6, 640 - rr * 0.12, cx + rr * 1.6, 640 + rr * 0.12), "#7ff0c8", 0.12, 1.5, "add", width=2)
    c.finish()
    return c


def vault_heart(seed):
    c = Canvas(W, H, seed)
    # walls of standing sea: green water rising to a rippling dome of light
    c.vgradient([(0, "#5fb8a0"), (0.15, "#1f6a5a"), (0.6, "#0a3028"), (1, "#020a08")])
    n = c.noise(0.06, 4)
    caustic = np.clip(1 - np.abs(n - 0.5) * 16, 0, 1) * 0.6
    band = np.clip(1 - np.linspace(0, 1.6, H), 0, 1)[:, None]
    c.apply(caustic * band, "#dffff4", 0.3, "add")
    # fish hanging in the water like birds in a window
    for x, y, s in zip(c.rng.uniform(80, 1200, 16), c.rng.uniform(60, 380, 16), c.rng.uniform(6, 16, 16)):
        d = 1 if c.rng.random() < 0.5 else -1
        c.poly([(x - s * d, y), (x, y - s * 0.4), (x + s * d, y), (x, y + s * 0.4)], "#062018", 0.7)
        c.poly([(x + s * d, y), (x + s * 1.5 * d, y - s * 0.4), (x + s * 1.5 * d, y + s * 0.4)], "#062018", 0.7)
    # the chamber floor and the pillar of black stone
    c.ellipse((140, 560, 1140, 760), "#020605", 1.0)
    c.poly([(600, 600), (680, 600), (668, 360), (612, 360)], "#020605", 1.0)
    c.rect((592, 344, 688, 364), "#0a1412", 1.0)
    # the Tide Heart
    c.glow(640, 300, 360, "#4fe0b0", 0.55)
    c.ellipse((596, 256, 684, 344), "#1fa080", 1.0, 1)
    c.ellipse((604, 264, 676, 336), "#8ff8d8", 0.7, 6, "add")
    c.ellipse((618, 272, 648, 296), "#ffffff", 0.6, 4, "add")
    c.glow(640, 300, 80, "#e0fff6", 0.6)
    # the ladder in the gap behind
    c.rect((860, 160, 920, 620), "#020605", 0.9, 6)
    c.lines([[(872, y), (908, y)] for y in range(180, 600, 26)], "#3a4a44", 3, 0.8)
    c.motes(60, (300, 100, 980, 560), "#cff6ea", (0.6, 1.6), 0.5)
    c.finish()
    return c


def breach_shaft(seed):
    c = Canvas(W, H, seed)
    c.vgradient([(0, "#aeb6ba"), (0.08, "#5a6268"), (0.45, "#161b1e"), (1, "#030404")])
    c.glow(640, 20, 300, "#e8eef0", 0.6)
    # the chimney of raw rock narrowing up toward a ragged mouth of grey sky
    n = c.noise(0.06, 5)
    x, y = c.coords()
    half = 120 + y * 0.62
    wobble = (n - 0.5) * 90
    rock = np.clip((np.abs(x - 640) - half - wobble) / 30, 0, 1)
    c.apply(rock, "#0b0d0e", 1.0)
    ledges = np.clip(np.sin(y / 23 + n * 9) * 1.5 - 0.9, 0, 1) * rock
    c.apply(ledges, "#59646a", 0.35)
    rim = np.clip(1 - np.abs(np.abs(x - 640) - half - wobble) / 6, 0, 1) * np.clip(1 - y / H, 0.15, 1)
    c.apply(rim, "#c8d2d6", 0.35, "add")
    # rain falling down the shaft
    c.lines([[(float(px), float(py)), (float(px) - 3, float(py) + 26)]
             for px, py in zip(c.rng.uniform(440, 840, 140), c.rng.uniform(0, 640, 140))], "#cfd8dc", 1, 0.22, 0.4, "add")
    # the ladder, with its missing rungs, narrowing as it climbs
    rails = [(640 - 78, H), (640 - 26, 60)], [(640 + 78, H), (640 + 26, 60)]
    c.lines(list(rails), "#1a120c", 7, 1.0)
    for k in range(26):
        t = k / 25
        yy = H - t * (H - 60) ** 1.0
        if 0.38 <= t <= 0.58:
            continue
        w = 78 - 52 * t
        c.lines([[(640 - w, yy), (640 + w, yy)]], "#2e2016", max(2, 8 - k * 0.22), 1.0)
        c.lines([[(640 - w, yy - 2), (640 + w, yy - 2)]], "#b07a4a", 1, 0.25, 0.5, "add")
    c.finish(vignette=0.7)
    return c


def tidal_flats(seed):
    c = Canvas(W, H, seed)
    horizon = 320
    c.vgradient([(0, "#1a2230"), (0.3, "#4a5260"), (horizon / H - 0.02, "#c8b890"), (horizon / H, "#e8d8a8"),
                 (horizon / H + 0.01, "#3a3a36"), (1, "#0d0f10")])
    c.glow(900, horizon, 400, "#f0d8a0", 0.45)
    c.fog("#9aa0a6", 0.22, 0.0, horizon / H, 0.1)
    # the white line of the returning tide
    c.lines([[(0, horizon + 6), (W, horizon + 3)]], "#ffffff", 3, 0.75, 1.5, "add")
    masts(c, horizon, 6, "#2a2e34")
    # the vault's black flank, half a mile off
    c.poly([(180, horizon + 30), (220, horizon - 20), (520, horizon - 28), (560, horizon + 30)], "#0a0c0e", 1.0)
    # the shining mud
    for k in range(40):
        y = horizon + 12 + (k ** 1.6) * 0.9
        x = float(c.rng.uniform(-100, W))
        length = float(c.rng.uniform(80, 400)) * (1 + k / 20)
        c.lines([[(x, y), (x + length, y + float(c.rng.uniform(-2, 2)))]], "#e8d8a8", 1 + k / 18, 0.35 * (1 - k / 50), 1.2, "add")
    # rain
    c.lines([[(float(x), float(y)), (float(x) - 6, float(y) + 40)]
             for x, y in zip(c.rng.uniform(0, W, 160), c.rng.uniform(0, H, 160))], "#cfd8dc", 1, 0.18, 0.4, "add")
    # the climber's shaft mouth in the foreground, and a lone figure
    c.ellipse((520, 600, 800, 660), "#050606", 1.0)
    c.poly([(900, 560), (890, 470), (900, 440), (918, 432), (936, 440), (944, 470), (936, 560)], "#070808", 1.0)
    c.ellipse((904, 408, 930, 436), "#070808", 1.0)
    c.finish(vignette=0.55)
    return c


SCENES = {
    "chapter_01": {
        "ebb_stair": ebb_stair, "barnacled_gate": barnacled_gate, "fallen_colonnade": fallen_colonnade,
        "toll_hall": toll_hall, "wardens_barracks": wardens_barracks, "tide_chapel": tide_chapel,
        "cartographers_niche": cartographers_niche, "sluice_gallery": sluice_gallery, "pump_room": pump_room,
        "ward_chamber": ward_chamber, "lower_landing": lower_landing,
    },
    "chapter_02": {
        "archive_gate": archive_gate, "hall_of_ledgers": hall_of_ledgers, "copyists_cells": copyists_cells,
        "reading_gallery": reading_gallery, "tithe_scale": tithe_scale, "bindery": bindery,
        "flooded_stacks": flooded_stacks, "index_well": index_well, "archivists_study": archivists_study,
        "sealed_stair": sealed_stair,
    },
    "chapter_03": {
        "coin_stair": coin_stair, "counting_house": counting_house, "hall_of_pillars": hall_of_pillars,
        "orrery_of_tides": orrery_of_tides, "strongroom_gallery": strongroom_gallery,
        "drowned_treasury": drowned_treasury, "heart_door": heart_door, "vault_heart": vault_heart,
        "breach_shaft": breach_shaft, "tidal_flats": tidal_flats,
    },
}
