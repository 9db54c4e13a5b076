#!/usr/bin/python3
"""Draws the program's own button bitmaps, by resource number (16 x 16 RGBA):
the remove cross, the rest and start position marks and the five
intermediate position marks of the path dialog.

Run in this folder: /usr/bin/python3 make_bitmaps.py
"""
import struct
import zlib

INK = (40, 40, 40, 255)
RED = (200, 40, 40, 255)
GREEN = (40, 150, 60, 255)
BLUE = (50, 90, 170, 255)
CLEAR = (0, 0, 0, 0)


def png(name, w, h, pixels):
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def picture():
    return [[CLEAR] * 16 for _ in range(16)]


def rect(p, x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            p[y][x] = c


def cross():
    p = picture()
    for i in range(3, 13):
        for d in (0, 1):
            p[i][min(i + d, 15)] = RED
            p[i][max(15 - i - d, 0)] = RED
    return p


def mark(colour, dots):
    """A vehicle outline seen from above with dots for the position's number."""
    p = picture()
    rect(p, 2, 4, 14, 12, colour)
    rect(p, 3, 5, 13, 11, CLEAR)
    for i in range(dots):
        rect(p, 4 + 2 * i, 7, 5 + 2 * i, 9, INK)
    return p


png("1063.png", 16, 16, cross())
for n in range(1, 6):
    png("%d.png" % (1451 + n), 16, 16, mark(BLUE, n))
start = mark(GREEN, 0)
rect(start, 6, 6, 10, 10, GREEN)
png("1457.png", 16, 16, start)
rest = mark(RED, 0)
rect(rest, 6, 6, 10, 10, RED)
png("1662.png", 16, 16, rest)
