"""Item pictures, hero portraits and covers for The Sunken Vault.

Items are painted at 512 pixels and reduced to 256; portraits at 512. Covers reuse a signature
scene of each chapter, cropped to the cover's proportions, with the Reckoners' emblem over it.
"""

from __future__ import annotations

import math

import numpy as np
from PIL import Image

from paint import GOLD, NAVY, Canvas, arch_points, mix, rgb
from scenes import eye_emblem

S = 512


def item_backdrop(c, tint="#1a2a3a", glow=GOLD):
    c.vgradient([(0, "#0b1120"), (1, "#060a14")])
    c.glow(S / 2, S / 2, S * 0.55, tint, 0.6)
    c.glow(S / 2, S * 0.42, S * 0.35, glow, 0.12)
    c.ellipse((S * 0.2, S * 0.8, S * 0.8, S * 0.9), "#000000", 0.5, 12)


def finish_item(c):
    c.finish(grade=False, vignette=0.55, grain=0.012)
    return c


def rim(c, paths, width=3, opacity=0.6, colour=GOLD):
    c.lines(paths, colour, width, opacity, 1.5, "add")


def storm_lantern(c):
    item_backdrop(c, "#3a2a10")
    c.glow(256, 290, 170, "#f6c65a", 0.7)
    c.rect((176, 390, 336, 420), "#2a2010", 1.0)
    c.rect((190, 180, 322, 392), "#f6d98a", 0.35, 2)
    c.ellipse((226, 230, 286, 370), "#ffe9a8", 0.9, 6)
    for x in (190, 256, 322):
        c.lines([[(x, 180), (x, 392)]], "#3a2c14", 10, 1.0)
    c.poly([(170, 182), (342, 182), (300, 130), (212, 130)], "#3a2c14", 1.0)
    c.ellipse((226, 80, 286, 140), "#3a2c14", 1.0, width=10)
    rim(c, [[(176, 182), (212, 130), (300, 130)], [(322, 190), (322, 390)]], 3, 0.5)
    return finish_item(c)


def knotted_rope(c):
    item_backdrop(c, "#2a2418")
    for k in range(5):
        r = 150 - k * 24
        c.ellipse((256 - r, 270 - r * 0.55, 256 + r, 270 + r * 0.55), "#6a5232", 1.0, 0, width=20)
        c.ellipse((256 - r, 262 - r * 0.55, 256 + r, 262 + r * 0.55), "#b89a62", 0.45, 1, "add", width=4)
    for a in np.linspace(0, 2 * math.pi, 9)[:-1]:
        x, y = 256 + 150 * math.cos(a), 270 + 82 * math.sin(a)
        c.ellipse((x - 16, y - 14, x + 16, y + 14), "#4a3a22", 1.0)
    c.lines([[(390, 280), (440, 360), (420, 420)]], "#6a5232", 18, 1.0)
    return finish_item(c)


def diver_chalk(c):
    item_backdrop(c, "#2a3440")
    for k, (x, a) in enumerate(((190, -0.5), (256, -0.15), (322, 0.3))):
        dx, dy = 130 * math.sin(a), 130 * math.cos(a)
        c.lines([[(x - dx, 256 + dy), (x + dx, 256 - dy)]], "#d8d4c8", 38, 1.0)
        c.lines([[(x - dx - 12, 256 + dy), (x + dx - 12, 256 - dy)]], "#ffffff", 6, 0.35, 2, "add")
        c.lines([[(x - dx * 0.2, 256 + dy * 0.2), (x + dx * 0.2, 256 - dy * 0.2)]], "#3a5a7a", 40, 0.8)
    c.lines([[(100, 430), (250, 410), (400, 440)]], "#e8e4d8", 5, 0.5, 2)
    return finish_item(c)


def kelp_tonic(c):
    item_backdrop(c, "#14301e", "#5fd08a")
    c.ellipse((166, 200, 346, 420), "#1f5a34", 1.0)
    c.rect((226, 120, 286, 220), "#1f5a34", 1.0)
    c.rect((218, 96, 294, 130), "#5a3a1a", 1.0)
    c.ellipse((186, 280, 326, 410), "#3f9a5a", 0.6, 8, "add")
    c.lines([[(200, 360), (230, 300), (220, 250)], [(290, 380), (300, 310), (320, 280)]], "#0c2a14", 6, 0.8, 1)
    rim(c, [[(186, 250), (176, 320), (200, 390)]], 4, 0.6, "#c8ffd8")
    c.ellipse((196, 230, 236, 270), "#ffffff", 0.35, 6, "add")
    return finish_item(c)


def iron_pry(c):
    item_backdrop(c, "#2a2a30")
    c.lines([[(120, 420), (390, 120)]], "#3a3836", 30, 1.0)
    c.lines([[(390, 120), (420, 96), (444, 110)]], "#3a3836", 26, 1.0)
    c.lines([[(120, 420), (96, 440), (84, 428)]], "#3a3836", 24, 1.0)
    c.lines([[(128, 400), (384, 114)]], "#c8c0b0", 4, 0.45, 2, "add")
    for k in range(6):
        x = 160 + k * 40
        y = 376 - k * 44
        c.ellipse((x - 12, y - 8, x + 12, y + 8), "#6a3a1c", 0.6, 3)
    return finish_item(c)


def warden_sigil(c):
    item_backdrop(c, "#1a2a30", "#9fd8c6")
    c.ellipse((116, 116, 396, 396), "#1a1c1e", 1.0)
    c.ellipse((116, 116, 396, 396), "#c8d0d0", 0.7, 1, width=10)
    c.ellipse((140, 140, 372, 372), "#2a2e30", 1.0)
    eye_emblem(c, 256, 236, 88, "#d8e0e0", 0.9)
    c.ellipse((116, 116, 396, 396), "#9fd8c6", 0.35, 10, "add", width=14)
    return finish_item(c)


def salt_candle(c):
    item_backdrop(c, "#1a2436", "#7fb0ff")
    c.rect((206, 200, 306, 420), "#8a8e90", 1.0)
    x, y = c.coords()
    speck = (c.rng.random(x.shape) > 0.7) * (x > 206) * (x < 306) * (y > 200) * (y < 420)
    c.apply(speck.astype(np.float32), "#e8ecee", 0.6)
    c.ellipse((206, 186, 306, 214), "#a8acae", 1.0)
    c.lines([[(256, 200), (256, 176)]], "#1a1a1a", 4, 1.0)
    c.glow(256, 140, 120, "#7fb0ff", 0.6)
    c.poly([(256, 80), (276, 140), (256, 176), (236, 140)], "#bcd8ff", 0.9, 3)
    c.poly([(256, 120), (266, 150), (256, 170), (246, 150)], "#ffffff", 0.8, 2)
    c.ellipse((190, 410, 322, 440), "#3a3e44", 1.0)
    return finish_item(c)


def cartographers_chart(c):
    item_backdrop(c, "#2a2418")
    c.poly([(96, 150), (416, 120), (430, 360), (110, 392)], "#c8b48a", 1.0)
    c.lines([[(130, 200), (390, 180)], [(140, 260), (400, 240)], [(150, 320), (405, 300)]], "#3a6a9a", 8, 0.8)
    c.lines([[(170, 230), (230, 262), (290, 244), (350, 280)]], "#a02a1a", 4, 0.9)
    for x, y in ((170, 230), (230, 262), (290, 244), (350, 280)):
        c.ellipse((x - 7, y - 7, x + 7, y + 7), "#a02a1a", 1.0)
    c.ellipse((60, 330, 150, 420), "#b09a70", 1.0)
    c.ellipse((76, 346, 134, 404), "#8a7450", 1.0)
    c.ellipse((380, 96, 460, 176), "#b09a70", 1.0)
    rim(c, [[(96, 150), (416, 120)]], 3, 0.4)
    return finish_item(c)


def sounding_lens(c):
    item_backdrop(c, "#12301e", "#7ff0a0")
    c.lines([[(330, 330), (440, 440)]], "#4a3818", 30, 1.0)
    c.ellipse((96, 96, 356, 356), "#5a4420", 1.0)
    c.ellipse((116, 116, 336, 336), "#2f7a4a", 1.0)
    c.ellipse((136, 136, 316, 316), "#8ff8b8", 0.45, 14, "add")
    c.ellipse((150, 150, 220, 210), "#ffffff", 0.35, 10, "add")
    c.ellipse((96, 96, 356, 356), GOLD, 0.5, 1.5, "add", width=5)
    return finish_item(c)


def reckoners_ledger(c):
    item_backdrop(c, "#2a1e14")
    c.poly([(120, 160), (380, 120), (420, 360), (150, 410)], "#2a2a26", 1.0)
    c.poly([(150, 410), (420, 360), (424, 380), (154, 432)], "#d8c8a0", 1.0)
    x, y = c.coords()
    n = c.noise(0.08, 3)
    c.apply(np.clip(n - 0.3, 0, 1) * ((x > 120) & (x < 420) & (y > 120) & (y < 410)), "#4a4a42", 0.6)
    c.ellipse((290, 270, 350, 330), "#2a8a4a", 1.0)
    c.ellipse((296, 276, 344, 324), "#5fd08a", 0.35, 4, "add")
    eye_emblem(c, 240, 240, 46, GOLD, 0.8)
    rim(c, [[(120, 160), (380, 120)], [(380, 120), (420, 360)]], 3, 0.45)
    return finish_item(c)


def pearl_of_breath(c):
    item_backdrop(c, "#1a2838", "#cfe8ff")
    c.ellipse((140, 300, 372, 400), "#3a2e24", 1.0)
    c.ellipse((150, 306, 362, 386), "#5a4a3a", 1.0)
    c.ellipse((176, 150, 336, 310), "#8a949c", 1.0)
    c.ellipse((186, 160, 326, 300), "#c8d2da", 0.6, 12)
    c.ellipse((210, 176, 262, 222), "#ffffff", 0.7, 8, "add")
    c.glow(256, 230, 170, "#cfe8ff", 0.35)
    return finish_item(c)


def orrery_pin(c):
    item_backdrop(c, "#2a2414")
    c.lines([[(160, 420), (330, 170)]], "#6a5228", 16, 1.0)
    c.lines([[(166, 410), (326, 176)]], "#e8c87a", 3, 0.5, 1, "add")
    c.ellipse((296, 86, 396, 186), "#dfe6ea", 1.0)
    c.ellipse((326, 80, 426, 180), "#0b1120", 1.0)
    c.glow(340, 136, 120, "#dfe6ea", 0.35)
    c.lines([[(200, 360), (230, 316)], [(240, 300), (262, 268)]], "#2a2010", 3, 0.8)
    return finish_item(c)


def tide_heart(c):
    item_backdrop(c, "#0a3a30", "#4fe0b0")
    c.glow(256, 256, 240, "#4fe0b0", 0.6)
    c.ellipse((126, 126, 386, 386), "#127a62", 1.0, 1)
    c.ellipse((146, 146, 366, 366), "#6ff8d0", 0.55, 18, "add")
    n = c.noise(0.1, 3)
    x, y = c.coords()
    inside = ((x - 256) ** 2 + (y - 256) ** 2 < 120 ** 2).astype(np.float32)
    swirl = np.clip(1 - np.abs(n - 0.5) * 10, 0, 1) * inside
    c.apply(swirl, "#e0fff6", 0.5, "add")
    c.ellipse((176, 160, 246, 220), "#ffffff", 0.5, 10, "add")
    return finish_item(c)


ITEMS = {
    "storm_lantern": storm_lantern, "knotted_rope": knotted_rope, "diver_chalk": diver_chalk,
    "kelp_tonic": kelp_tonic, "iron_pry": iron_pry, "warden_sigil": warden_sigil, "salt_candle": salt_candle,
    "cartographers_chart": cartographers_chart, "sounding_lens": sounding_lens,
    "reckoners_ledger": reckoners_ledger, "pearl_of_breath": pearl_of_breath, "orrery_pin": orrery_pin,
    "tide_heart": tide_heart,
}


# -------------------------------------------------------------------- portraits

def portrait(seed, background, rim_colour, skin, draw_features):
    """A backlit head-and-shoulders silhouette with a few distinguishing shapes."""
    c = Canvas(S, S, seed)
    c.vgradient([(0, background[0]), (1, background[1])])
    c.glow(330, 180, 360, rim_colour, 0.35)
    n = c.noise(0.1, 4)
    c.apply(np.clip(n - 0.45, 0, 1), rim_colour, 0.12, "add")
    # shoulders and neck
    c.poly([(40, S), (70, 420), (150, 370), (210, 350), (302, 350), (362, 370), (442, 420), (472, S)], "#07090d", 1.0)
    c.rect((216, 300, 296, 370), skin, 1.0)
    # head
    c.ellipse((176, 120, 336, 320), skin, 1.0)
    draw_features(c)
    # rim light on the lit side
    c.lines([[(330, 150), (338, 230), (320, 300)], [(362, 370), (442, 420), (470, S)]], rim_colour, 4, 0.55, 3, "add")
    c.finish(grade=True, vignette=0.6, grain=0.015)
    return c


def maren_voss(seed):
    def features(c):
        c.poly([(160, 240), (170, 120), (256, 70), (350, 120), (356, 240), (330, 200), (256, 150), (184, 200)], "#10242a", 1.0)
        c.ellipse((196, 196, 246, 236), "#1c3a40", 1.0, 0, width=8)
        c.ellipse((266, 196, 316, 236), "#1c3a40", 1.0, 0, width=8)
        c.ellipse((204, 204, 238, 228), "#7fd8e0", 0.55, 2, "add")
        c.ellipse((274, 204, 308, 228), "#7fd8e0", 0.55, 2, "add")
        c.lines([[(150, 380), (200, 330), (260, 320), (320, 330), (370, 380)]], "#2a4a50", 14, 1.0)
    return portrait(seed, ("#0b1a24", "#050a10"), "#7fd8e0", "#1a2226", features)


def anselm_quill(seed):
    def features(c):
        c.poly([(176, 200), (180, 140), (230, 112), (300, 118), (336, 160), (330, 200), (300, 150), (210, 150)], "#8a8478", 1.0)
        c.ellipse((200, 205, 240, 235), GOLD, 0.8, 0, width=4)
        c.ellipse((270, 205, 310, 235), GOLD, 0.8, 0, width=4)
        c.lines([[(240, 220), (270, 220)]], GOLD, 3, 0.8)
        c.poly([(150, 370), (200, 300), (240, 360), (272, 360), (312, 300), (362, 370), (300, 420), (212, 420)], "#1a1410", 1.0)
        c.lines([[(380, 500), (420, 380)]], "#d8c8a0", 5, 0.8)
        c.poly([(412, 384), (432, 340), (426, 390)], "#e8e0d0", 0.8)
    return portrait(seed, ("#1e1610", "#080605"), "#f0c77a", "#221c18", features)


def kestrel_dunmore(seed):
    def features(c):
        c.poly([(140, 330), (150, 160), (256, 60), (362, 160), (372, 330), (330, 260), (330, 170), (256, 120), (182, 170), (182, 260)],
               "#2a1a24", 1.0)
        c.poly([(180, 250), (332, 250), (320, 320), (256, 340), (192, 320)], "#3a1e2a", 1.0)
        c.lines([[(206, 214), (236, 210)], [(276, 210), (306, 214)]], "#e8d27a", 4, 0.9, 1)
        c.lines([[(330, 380), (350, 470)]], "#c8c8d0", 3, 0.6, 1, "add")
    return portrait(seed, ("#1a1020", "#07050a"), "#d878a8", "#1a1418", features)


def tamsin_harrow(seed):
    def features(c):
        c.poly([(110, 170), (402, 170), (356, 150), (330, 90), (256, 76), (182, 90), (156, 150)], "#2a2418", 1.0)
        c.lines([[(110, 170), (402, 170)]], "#c9a25a", 3, 0.5, 1, "add")
        c.poly([(170, 330), (342, 330), (372, 390), (256, 410), (140, 390)], "#5a2a1a", 1.0)
        c.ellipse((206, 214, 230, 228), "#e8d27a", 0.7, 1)
        c.ellipse((282, 214, 306, 228), "#e8d27a", 0.7, 1)
        c.lines([[(120, 470), (180, 420)], [(392, 470), (330, 420)]], "#6a5232", 10, 1.0)
    return portrait(seed, ("#1a1a14", "#070806"), GOLD, "#1e1c18", features)


def default_portrait(seed):
    def features(c):
        c.poly([(130, 380), (150, 160), (256, 70), (362, 160), (382, 380), (330, 300), (326, 170), (256, 130), (186, 170), (182, 300)],
               "#121826", 1.0)
        c.ellipse((196, 160, 316, 320), "#05070b", 1.0)
    return portrait(seed, ("#111a2c", "#060a14"), GOLD, "#0a0e16", features)


PORTRAITS = {
    "maren_voss": maren_voss, "anselm_quill": anselm_quill, "kestrel_dunmore": kestrel_dunmore,
    "tamsin_harrow": tamsin_harrow, "character": default_portrait,
}


# -------------------------------------------------------------------- covers

def cover_from_scene(scene, size=(1200, 800), emblem=True, emblem_y=0.2, frame=True):
    """Crops a 16:9 scene to the cover's proportions and lays the emblem and a thin frame over it."""
    image = scene.image()
    w, h = image.size
    crop_w = int(h * size[0] / size[1])
    left = (w - crop_w) // 2
    image = image.crop((left, 0, left + crop_w, h)).resize(size, Image.LANCZOS)
    c = Canvas(size[0], size[1], 7)
    c.img = np.asarray(image, dtype=np.float32) / 255.0
    if emblem:
        eye_emblem(c, size[0] / 2, size[1] * emblem_y, 70, GOLD, 1.0)
    if frame:
        m = 26
        c.rect((0, 0, size[0], size[1]), NAVY, 0.0)
        c.lines([[(m, m), (size[0] - m, m), (size[0] - m, size[1] - m), (m, size[1] - m), (m, m)]], GOLD, 2, 0.55)
        for x, y in ((m, m), (size[0] - m, m), (size[0] - m, size[1] - m), (m, size[1] - m)):
            c.poly([(x, y - 9), (x + 9, y), (x, y + 9), (x - 9, y)], GOLD, 0.9)
    c.vignette(0.35)
    return c
