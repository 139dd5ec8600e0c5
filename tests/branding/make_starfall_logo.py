#!/usr/bin/env python3
"""Draws the example game's logo: a ringed planet and a falling star over a
night sky, for the release's sample setup.ini.

Writes a 160 x 96, 24-bit, uncompressed Windows bitmap, wider than the
dialog's logo frame, so the dialog shows it scaled with bands above and
below. Run it again after changing the picture:

    tests/branding/make_starfall_logo.py tests/branding/starfall.bmp
"""
import math
import struct
import sys

WIDTH, HEIGHT = 160, 96
STARS = [(13, 11), (37, 30), (58, 8), (85, 21), (120, 9), (146, 33), (22, 60), (140, 70), (100, 84), (8, 86)]


def sky(y):
    t = y / (HEIGHT - 1)
    return (int(10 + 30 * t), int(12 + 20 * t), int(48 + 70 * t))


def pixel(x, y):
    r, g, b = sky(y)
    # The planet and its ring, lit from the upper left.
    cx, cy, radius = 112.0, 56.0, 24.0
    dx, dy = x - cx, y - cy
    ring = abs((dx * 0.35 + dy) ** 2 / 16 + (dx * 0.97 - dy * 0.26) ** 2 / 1600 - 1) < 0.18
    inside = dx * dx + dy * dy <= radius * radius
    in_front = dy * 1.0 + dx * 0.35 > 0
    if inside and not (ring and in_front):
        light = max(0.0, 1 - math.hypot(dx + 10, dy + 10) / (radius * 2))
        band = 0.85 + 0.15 * math.sin(dy * 0.6)
        return (int(200 * light * band + 40), int(120 * light * band + 30), int(60 * light + 40))
    if ring:
        return (230, 200, 150)
    # The falling star and its trail, from the upper right down to the left.
    tx, ty = 60.0, 46.0
    along = ((x - tx) * 0.8 + (y - ty) * -0.6)
    across = abs((x - tx) * 0.6 + (y - ty) * 0.8)
    if 0 <= along <= 44 and across < 1.2 + along / 30:
        fade = 1 - along / 44
        return tuple(int(c + (255 - c) * fade) for c in (r, g, b))
    if math.hypot(x - tx, y - ty) < 3:
        return (255, 255, 230)
    for sx, sy in STARS:
        if (x, y) == (sx, sy):
            return (255, 255, 255)
        if abs(x - sx) + abs(y - sy) == 1:
            return (150, 150, 190)
    return (r, g, b)


def bitmap():
    row_bytes = (WIDTH * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        rows.append(bytes(row))
    image = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    return header + info + image


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_starfall_logo.py OUTPUT.bmp")
    with open(sys.argv[1], "wb") as out:
        out.write(bitmap())
