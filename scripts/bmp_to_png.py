#!/usr/bin/env python3
"""Converts an uncompressed 24-bit BMP (what game-demo.exe --screenshot
writes) into a PNG, with nothing but the standard library.

    scripts/bmp_to_png.py FRAME.bmp FRAME.png
"""
import struct
import sys
import zlib


def read_bmp(data):
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError("not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits != 24 or compression != 0 or width <= 0 or height == 0:
        raise ValueError("not an uncompressed 24-bit BMP")
    row_size = (width * 3 + 3) // 4 * 4
    if offset + row_size * abs(height) > len(data):
        raise ValueError("the BMP file is cut short")
    rows = []
    for y in range(abs(height)):
        # Rows are stored bottom to top unless the height is negative.
        stored = abs(height) - 1 - y if height > 0 else y
        start = offset + stored * row_size
        bgr = data[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(bytes(rgb))
    return width, abs(height), rows


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_png(width, height, rows):
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: bmp_to_png.py FRAME.bmp FRAME.png")
    with open(sys.argv[1], "rb") as source:
        width, height, rows = read_bmp(source.read())
    with open(sys.argv[2], "wb") as target:
        target.write(write_png(width, height, rows))


if __name__ == "__main__":
    main()
