"""The finish shared by every picture: denoise, paint, grade, save as JPEG.

A raw render from Blender is noisy (few samples) and photographic. The finish removes the noise
with OpenCV's non-local means, scales the picture to its final size, turns smooth shading into
flat brushed patches with a generalised Kuwahara filter (the look of oil paint laid on with a
knife), lays a faint directional brush grain over it, and grades every picture the same way:
shadows pulled toward the interface's deep blue-green, lamp light kept warm, the brightest
values held back so that gold text beside the picture stays the brightest thing on screen.
"""

from __future__ import annotations

import math
import zlib

import cv2
import numpy as np


def read_raw(path):
    img = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    if img is None:
        raise FileNotFoundError(path)
    scale = 65535.0 if img.dtype == np.uint16 else 255.0
    return img[:, :, :3].astype(np.float32) / scale


def denoise(img, strength, despeckle=0):
    """Non-local means; with `despeckle` (an odd size in pixels) a median first takes out the lone bright
    and dark pixels a few samples leave in fog lit by many lamps, which non-local means would keep and
    the paint filter would then turn into a mosaic of square blotches."""
    u8 = np.clip(img * 255.0 + 0.5, 0, 255).astype(np.uint8)
    if despeckle:
        u8 = cv2.medianBlur(u8, despeckle)
    out = cv2.fastNlMeansDenoisingColored(u8, None, strength, strength, 5, 17)
    return out.astype(np.float32) / 255.0


def crop_to(img, aspect, centre_x=0.5, centre_y=0.5):
    """The largest part of `img` with the width/height ratio `aspect`, centred where asked."""
    h, w = img.shape[:2]
    if w / h > aspect:
        cw = int(round(h * aspect))
        x0 = int(round((w - cw) * centre_x))
        return img[:, x0:x0 + cw]
    ch = int(round(w / aspect))
    y0 = int(round((h - ch) * centre_y))
    return img[y0:y0 + ch, :]


def kuwahara(img, radius, sharpness=8.0):
    """Generalised Kuwahara: each pixel becomes the mean of its calmest neighbouring quadrant."""
    lum = img @ np.array([0.114, 0.587, 0.299], np.float32)
    k = radius + 1
    means, weights = [], []
    for ax, ay in ((0, 0), (radius, 0), (0, radius), (radius, radius)):
        anchor = (ax, ay)
        m = cv2.boxFilter(img, -1, (k, k), anchor=anchor, borderType=cv2.BORDER_REFLECT)
        ml = cv2.boxFilter(lum, -1, (k, k), anchor=anchor, borderType=cv2.BORDER_REFLECT)
        ml2 = cv2.boxFilter(lum * lum, -1, (k, k), anchor=anchor, borderType=cv2.BORDER_REFLECT)
        var = np.maximum(ml2 - ml * ml, 0.0)
        means.append(m)
        weights.append(1.0 / (1e-5 + var * 1000.0) ** (sharpness / 4.0))
    wsum = sum(weights)
    out = sum(m * (w / wsum)[:, :, None] for m, w in zip(means, weights))
    return out.astype(np.float32)


def brush_grain(shape, seed, scale):
    """Faint streaks of paint at two crossing angles, as a multiplier around 1."""
    rng = np.random.default_rng(seed)
    h, w = shape[:2]
    out = np.zeros((h, w), np.float32)
    for angle, amount in ((28.0, 1.0), (-62.0, 0.6)):
        noise = rng.standard_normal((h, w)).astype(np.float32)
        noise = cv2.GaussianBlur(noise, (0, 0), max(0.6, scale * 0.6))
        length = int(max(5, scale * 9)) | 1
        kernel = np.zeros((length, length), np.float32)
        kernel[length // 2, :] = 1.0 / length
        rot = cv2.getRotationMatrix2D((length / 2 - 0.5, length / 2 - 0.5), angle, 1.0)
        kernel = cv2.warpAffine(kernel, rot, (length, length))
        kernel /= max(1e-6, kernel.sum())
        streak = cv2.filter2D(noise, -1, kernel, borderType=cv2.BORDER_REFLECT)
        out += streak / (streak.std() + 1e-6) * amount
    return out / 1.6


def grade(img, warmth=1.0, lift=(0.018, 0.026, 0.040), ceiling=0.93, saturation=0.92):
    """The shared colour grade (BGR): blue-green shadows, warm lights, a soft ceiling."""
    lum = img @ np.array([0.114, 0.587, 0.299], np.float32)
    grey = lum[:, :, None]
    img = grey + (img - grey) * saturation
    # warm the lights a little, cool the darks
    t = np.clip(lum, 0, 1)[:, :, None]
    warm = np.array([0.94, 1.0, 1.06], np.float32) ** warmth
    cool = np.array([1.04, 1.0, 0.96], np.float32)
    img = img * (cool + (warm - cool) * np.sqrt(t))
    img = np.array(lift, np.float32) + img * (1.0 - np.array(lift, np.float32))
    # soft shoulder above 0.75 so that nothing reaches white
    knee = 0.75
    over = np.maximum(img - knee, 0)
    img = np.where(img > knee, knee + (ceiling - knee) * (1 - np.exp(-over / (ceiling - knee))), img)
    return img


def vignette(img, amount):
    h, w = img.shape[:2]
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    r = np.sqrt(((x - w / 2) / (w / 2)) ** 2 + ((y - h / 2) / (h / 2)) ** 2) / np.sqrt(2)
    return img * (1.0 - amount * np.clip(r, 0, 1) ** 2.2)[:, :, None]


def expose(img, top=0.82, middle=0.11):
    """Brings every render to the same brightness: its brightest few percent near `top`, and its
    median no darker than `middle` (lifted with a gamma curve, so lamp light is not pushed to white)."""
    lum = img @ np.array([0.114, 0.587, 0.299], np.float32)
    gain = float(np.clip(top / max(1e-4, np.percentile(lum, 98.5)), 0.6, 4.0))
    img = np.clip(img * gain, 0, 1)
    med = float(np.median(lum) * gain)
    if 1e-4 < med < middle:
        g = float(np.clip(math.log(middle) / math.log(med), 0.55, 1.0))
        img = img ** g
    return img


def finish(raw, size, name, denoise_strength=10, paint_radius=None, grain=0.035, vignette_amount=0.35,
           crop_centre=(0.5, 0.5), exposure=1.0, top=0.82, despeckle=0):
    """A finished BGR float picture of `size` (width, height) from a raw render."""
    img = expose(raw, top) * exposure
    img = denoise(np.clip(img, 0, 1), denoise_strength, despeckle)
    img = crop_to(img, size[0] / size[1], *crop_centre)
    img = cv2.resize(img, size, interpolation=cv2.INTER_CUBIC if size[0] > img.shape[1] else cv2.INTER_AREA)
    img = np.clip(img, 0, 1)
    radius = paint_radius if paint_radius is not None else max(2, int(round(size[0] / 320)))
    img = kuwahara(img, radius)
    # bring back a little edge definition that the filter softened, as a painter's final touches
    blur = cv2.GaussianBlur(img, (0, 0), 2.0)
    img = img + (img - blur) * 0.35
    seed = zlib.crc32(name.encode("utf-8"))
    g = brush_grain(img.shape, seed, size[0] / 640)
    lum = img @ np.array([0.114, 0.587, 0.299], np.float32)
    img = img * (1.0 + grain * g * (0.4 + np.sqrt(np.clip(lum, 0, 1))))[:, :, None]
    img = grade(np.clip(img, 0, 1))
    img = vignette(img, vignette_amount)
    return np.clip(img, 0, 1)


def save_jpeg(img, path, quality):
    u8 = np.clip(img * 255.0 + 0.5, 0, 255).astype(np.uint8)
    cv2.imwrite(path, u8, [cv2.IMWRITE_JPEG_QUALITY, quality, cv2.IMWRITE_JPEG_OPTIMIZE, 1,
                           cv2.IMWRITE_JPEG_PROGRESSIVE, 1])
