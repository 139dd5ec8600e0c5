#!/usr/bin/env python3
# Copyright (c) 2026 The D3DX Setup authors
# SPDX-License-Identifier: Zlib
"""Makes setup.exe's icon from the dialog's logo (make_logo.py).

Writes a Windows icon file with the logo at 16, 32, 48 and 256 pixels
square, each pixel the average of the logo's colours over its area: the
three small ones as 32-bit bitmaps, the large one as PNG, as Windows Vista
and later expect it. The same logo gives the same bytes. Run it again after
changing the logo:

    app/make_icon.py app/setup.ico
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_logo  # noqa: E402

SIZES = (16, 32, 48, 256)
SAMPLES = 8  # per pixel and axis: enough that every logo pixel counts


def logo_colours():
    """The logo as rows of (red, green, blue)."""
    return [[make_logo.PALETTE[make_logo.pixel(x, y)] for x in range(make_logo.SIZE)]
            for y in range(make_logo.SIZE)]


def scaled(logo, size):
    """Rows of (red, green, blue) at size x size, by area sampling."""
    rows = []
    source = len(logo)
    for y in range(size):
        row = []
        for x in range(size):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = int((x + (sx + 0.5) / SAMPLES) * source / size)
                    v = int((y + (sy + 0.5) / SAMPLES) * source / size)
                    for c in range(3):
                        total[c] += logo[v][u][c]
            count = SAMPLES * SAMPLES
            row.append(tuple((t + count // 2) // count for t in total))
        rows.append(row)
    return rows


def bitmap_entry(rows):
    """An icon image as a 32-bit bitmap: the header (twice the height, for
    the mask), the pixels bottom-up, and an all-opaque AND mask."""
    size = len(rows)
    pixels = b"".join(bytes((b, g, r, 255)) for row in reversed(rows) for r, g, b in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def png_entry(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in (*pixel, 255)) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def icon():
    logo = logo_colours()
    images = []
    for size in SIZES:
        rows = scaled(logo, size)
        images.append((size, png_entry(rows) if size >= 256 else bitmap_entry(rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + data


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon())
