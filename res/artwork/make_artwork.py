#!/usr/bin/env python3
"""Draws the program's pictures: the banner (bitmap 139), the small mark under the progress
bars (bitmap 135) and the program icon (icon 128). Sizes and pixel formats are fixed by the
program; the drawing is ours. Run it after changing the drawing and commit what it writes:

    res/artwork/make_artwork.py            (writes into res/bitmaps and res/icons)
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

WHITE = (255, 255, 255)
DIALOG = (203, 208, 222)  # the skinned dialog background
BLUE_LIGHT = (0x4E, 0x86, 0xCD)
BLUE = (0x1B, 0x4B, 0xBF)
BLUE_DEEP = (0x0C, 0x2F, 0x7D)
GRAPHITE = (0x3A, 0x3F, 0x46)
GRAPHITE_DARK = (0x1F, 0x23, 0x28)
GRAPHITE_LIGHT = (0x6D, 0x73, 0x7B)


def lerp(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def over(under, colour, alpha):
    return lerp(under, colour, alpha)


# Shapes in unit coordinates: u across (-1 .. 1), v down (0 .. 1).
def in_shield(u, v):
    if v < 0 or v > 1:
        return False
    if v < 0.55:
        r = 0.18  # rounded top corners
        if v < r and abs(u) > 1 - r:
            return (abs(u) - (1 - r)) ** 2 + (v - r) ** 2 <= r * r
        return abs(u) <= 1
    k = (v - 0.55) / 0.45
    return abs(u) <= math.sqrt(max(0.0, 1 - k * k))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


CHECK = [(-0.46, 0.47), (-0.12, 0.74), (0.50, 0.22)]


def in_check(u, v, width):
    return any(segment_distance(u, v, *CHECK[i], *CHECK[i + 1]) <= width for i in range(2))


def shield_colour(u, v, inset):
    """The emblem's colour at (u, v), or None outside it: a blue body, a white rim and a
    white check mark."""
    if not in_shield(u, v):
        return None
    inner = in_shield(u / (1 - inset), (v - inset * 0.6) / (1 - inset * 1.6))
    if not inner:
        return WHITE
    if in_check(u, v, 0.085):
        return WHITE
    return lerp(BLUE_LIGHT, BLUE, v * 1.1 + u * 0.15)


def draw_emblem(pixels, width, cx, top, w, h, samples=4, background=None):
    """Anti-aliased shield, w × h pixels, centred on column cx, blended over `pixels`."""
    left = int(cx - w / 2)
    for y in range(top, top + h):
        for x in range(left, left + w):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = ((x + (sx + 0.5) / samples) - cx) / (w / 2)
                    v = ((y + (sy + 0.5) / samples) - top) / h
                    c = shield_colour(u, v, 0.14)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                colour = tuple(a // hits for a in acc)
                i = y * width + x
                pixels[i] = over(pixels[i], colour, hits / samples**2)


def banner():
    """Bitmap 139, 706 × 73: a light sky on the left (its top-left pixel white), a deep blue
    panel with soft diagonal light on the right, a graphite band at the bottom and the
    shield emblem."""
    W, H = 706, 73
    px = []
    for y in range(H):
        for x in range(W):
            sky = lerp(WHITE, (0xDC, 0xE6, 0xF2), (y / (H - 1)) * 0.7 + (x / (W - 1)) * 0.5)
            # The panel's slanted left edge, anti-aliased over one pixel.
            edge = 330 + (H - 1 - y) * 0.55
            cover = max(0.0, min(1.0, x - edge + 0.5))
            if cover > 0:
                t = (x - 330) / (W - 330)
                panel = lerp(BLUE, BLUE_DEEP, t * 0.9 + y / H * 0.3)
                glow = 0.5 + 0.5 * math.sin((x + y * 1.8) / 38.0)
                panel = lerp(panel, BLUE_LIGHT, glow * glow * 0.35)
                sky = over(sky, panel, cover)
            px.append(sky)
    # Accent line over the sky, fading out towards the panel.
    for x in range(96, 330):
        i = 60 * W + x
        px[i] = over(px[i], BLUE_LIGHT, 0.8 * (1 - (x - 96) / 234))
    # Graphite band: a highlight row, then graphite darkening downwards.
    for y in range(H - 7, H):
        for x in range(W):
            c = GRAPHITE_LIGHT if y == H - 7 else lerp(GRAPHITE, GRAPHITE_DARK, (y - (H - 6)) / 5)
            px[y * W + x] = c
    draw_emblem(px, W, 44, 8, 42, 50)
    assert px[0] == WHITE
    return W, H, px


def mark():
    """Bitmap 135, 147 × 19, on the dialog background: a small shield and a graphite bar
    with three blue lights."""
    W, H = 147, 19
    px = [DIALOG] * (W * H)
    draw_emblem(px, W, 8, 1, 15, 17, samples=6)
    left, right, top, bottom = 20, 146, 3, 16
    radius = (bottom - top) / 2
    for y in range(top, bottom):
        for x in range(left, right):
            cy = top + radius
            # Rounded ends: distance from the bar's spine.
            sx = min(max(x + 0.5, left + radius), right - radius)
            d = math.hypot(x + 0.5 - sx, y + 0.5 - cy)
            cover = max(0.0, min(1.0, radius - d + 0.5))
            if cover <= 0:
                continue
            c = lerp(GRAPHITE_LIGHT, GRAPHITE_DARK, (y - top) / (bottom - top - 1))
            px[y * W + x] = over(px[y * W + x], c, cover)
    for n in range(3):
        cx, cy = 118 + n * 9, 9.5
        for y in range(6, 14):
            for x in range(cx - 4, cx + 4):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                cover = max(0.0, min(1.0, 3.0 - d + 0.5))
                if cover > 0:
                    px[y * W + x] = over(px[y * W + x], lerp(BLUE_LIGHT, WHITE, 0.25 * n), cover)
    return W, H, px


def icon_image(size):
    """The emblem alone on a transparent ground, as (r, g, b, a) pixels."""
    samples = 6
    out = []
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = ((x + (sx + 0.5) / samples) - size / 2) / (size * 0.44)
                    v = ((y + (sy + 0.5) / samples) - size * 0.04) / (size * 0.92)
                    c = shield_colour(u, v, 0.16)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            a = round(255 * hits / samples**2)
            rgb = tuple(v // hits for v in acc) if hits else (0, 0, 0)
            out.append(rgb + (a,))
    return out


def write_bmp(path, w, h, px):
    stride = (w * 3 + 3) & ~3
    rows = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(w):
            r, g, b = px[y * w + x]
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows += row
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40)
    with open(path, "wb") as f:
        f.write(file_header + header + rows)


def write_ico(path, images):
    entries = bytearray()
    blobs = bytearray()
    offset = 6 + 16 * len(images)
    for size, px in images:
        xor = bytearray()
        mask_stride = ((size + 31) // 32) * 4
        mask = bytearray()
        for y in range(size - 1, -1, -1):
            mrow = bytearray(mask_stride)
            for x in range(size):
                r, g, b, a = px[y * size + x]
                xor += bytes((b, g, r, a))
                if a == 0:
                    mrow[x // 8] |= 0x80 >> (x % 8)
            mask += mrow
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                             0, 0, 0, 0)
        blob = header + xor + mask
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs += blob
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + blobs)


def main():
    os.makedirs(os.path.join(RES, "bitmaps"), exist_ok=True)
    os.makedirs(os.path.join(RES, "icons"), exist_ok=True)
    write_bmp(os.path.join(RES, "bitmaps", "banner_139.bmp"), *banner())
    write_bmp(os.path.join(RES, "bitmaps", "mark_135.bmp"), *mark())
    write_ico(os.path.join(RES, "icons", "program_128.ico"),
              [(32, icon_image(32)), (16, icon_image(16))])


if __name__ == "__main__":
    main()
