#!/usr/bin/env python3
"""Draws the setup dialog's logo: a shaded ball over a chequered floor.

Writes an 80 x 80, 16-colour, uncompressed Windows bitmap (the dialog's
IDB_LOGO). Run it again after changing the picture:

    app/make_logo.py app/logo.bmp
"""
import math
import struct
import sys

SIZE = 80

PALETTE = [  # (red, green, blue)
    (0, 0, 0), (16, 24, 64), (32, 48, 128), (64, 96, 192),
    (128, 160, 224), (255, 255, 255), (64, 64, 64), (128, 128, 128),
    (192, 192, 192), (112, 16, 16), (192, 32, 32), (240, 128, 32),
    (255, 224, 96), (16, 80, 32), (48, 144, 64), (144, 208, 128),
]
SKY = [1, 2, 3, 4]
FLOOR_DARK, FLOOR_LIGHT = 13, 14
BALL = [0, 9, 10, 11, 12, 5]
SHADOW = 6
HORIZON = 44
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dithered(shades, level, x, y):
    """Picks from shades (dark to light) for a level in 0..1, dithered."""
    scaled = max(0.0, min(1.0, level)) * (len(shades) - 1)
    low = int(scaled)
    if low >= len(shades) - 1:
        return shades[-1]
    threshold = (BAYER[y % 4][x % 4] + 0.5) / 16
    return shades[low + 1] if scaled - low > threshold else shades[low]


def pixel(x, y):
    cx, cy, radius = 40.0, 36.0, 22.0
    dx, dy = (x + 0.5 - cx) / radius, (y + 0.5 - cy) / radius
    if dx * dx + dy * dy <= 1.0:
        dz = math.sqrt(1.0 - dx * dx - dy * dy)
        light = (-0.5 * dx - 0.6 * dy + 0.62 * dz) / 0.96
        return dithered(BALL, 0.15 + 0.85 * max(0.0, light) ** 1.4, x, y)
    if y < HORIZON:
        return dithered(SKY, 1.0 - y / HORIZON, x, y)
    # Floor: squares shrink towards the horizon.
    depth = 120.0 / (y - HORIZON + 4)
    u = (x - 40) * depth / 40.0
    v = depth
    sx, sy = (x + 0.5 - cx) / 26.0, (y + 0.5 - 62.0) / 6.0
    if sx * sx + sy * sy <= 1.0:
        return SHADOW
    return FLOOR_LIGHT if (math.floor(u) + math.floor(v * 1.5)) % 2 == 0 else FLOOR_DARK


def bitmap():
    row_bytes = SIZE // 2
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        row = bytearray()
        for x in range(0, SIZE, 2):
            row.append(pixel(x, y) << 4 | pixel(x + 1, y))
        rows.append(bytes(row))
    image = b"".join(rows)
    assert len(image) == row_bytes * SIZE
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(image), 2835, 2835, 16, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    return header + info + palette + image


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_logo.py OUTPUT.bmp")
    with open(sys.argv[1], "wb") as out:
        out.write(bitmap())
