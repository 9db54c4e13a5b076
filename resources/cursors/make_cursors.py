#!/usr/bin/python3
"""Draws the plan view's cursor pictures and those of the tyre-contact window's
tools (32 x 32 RGBA, hot spot in the middle).

Run in this folder: /usr/bin/python3 make_cursors.py
"""
import math
import struct
import zlib

N = 32
C = 15.5  # the middle of the picture


def png(name, pixels):
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def draw(inside):
    """Black where inside(x, y) holds, a white rim around it, clear elsewhere."""
    mask = [[inside(x, y) for x in range(N)] for y in range(N)]

    def rim(x, y):
        return any(0 <= x + dx < N and 0 <= y + dy < N and mask[y + dy][x + dx]
                   for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    return [[(0, 0, 0, 255) if mask[y][x] else (255, 255, 255, 255) if rim(x, y) else (0, 0, 0, 0)
             for x in range(N)] for y in range(N)]


def line(x, y, x0, y0, x1, y1, w=0.6):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w


def arrows(x, y, reach):
    """Four arrows from the middle outwards."""
    for sx, sy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        tipx, tipy = C + sx * reach, C + sy * reach
        if line(x, y, C, C, tipx, tipy):
            return True
        # The head: two strokes back from the tip.
        for side in (-1, 1):
            if line(x, y, tipx, tipy, tipx - sx * 4 + sy * side * 4, tipy - sy * 4 + sx * side * 4):
                return True
    return False


def showmark(x, y):
    cross = (abs(y - C) <= 0.5 and 2 <= abs(x - C) <= 13) or (abs(x - C) <= 0.5 and 2 <= abs(y - C) <= 13)
    square = max(abs(x - C), abs(y - C)) == 4.5
    return cross or square


def pan(x, y):
    return arrows(x, y, 13)


def zoom(x, y):
    r = math.hypot(x - 12, y - 12)
    return 6.5 <= r <= 8 or line(x, y, 17.5, 17.5, 27, 27, 1.4)


def move(x, y):
    return arrows(x, y, 13) or math.hypot(x - C, y - C) <= 2.5


def turn(x, y):
    r = math.hypot(x - C, y - C)
    a = math.degrees(math.atan2(y - C, x - C)) % 360
    arc = 9 <= r <= 10.5 and not (300 <= a <= 360)
    head = line(x, y, C + 10, C - 1, C + 6, C - 6) or line(x, y, C + 10, C - 1, C + 14, C - 6)
    return arc or head or math.hypot(x - C, y - C) <= 1.5


def camera(x, y):
    body = 4 <= x <= 27 and 10 <= y <= 25 and not (5 < x < 26 and 11 < y < 24)
    lens = 4.5 <= math.hypot(x - C, y - 17.5) <= 5.5
    top = 11 <= x <= 19 and 6 <= y <= 10 and not (12 < x < 18 and 7 < y)
    return body or lens or top


def pick(x, y):
    """A fine cross with a ring: the point a sight line's end goes to."""
    cross = (abs(y - C) <= 0.5 and 3 <= abs(x - C) <= 13) or (abs(x - C) <= 0.5 and 3 <= abs(y - C) <= 13)
    return cross or 6 <= math.hypot(x - C, y - C) <= 7


def sideways(x, y):
    """Two arrows left and right: a move along the horizontal only."""
    for sx in (1, -1):
        tipx = C + sx * 13
        if line(x, y, C, C, tipx, C):
            return True
        for side in (-1, 1):
            if line(x, y, tipx, C, tipx - sx * 4, C + side * 4):
                return True
    return False


def with_sheet(shape):
    """The shape with a small sheet at its lower right: the drawing, not the photo."""
    def inside(x, y):
        sheet = 22 <= x <= 29 and 22 <= y <= 29 and not (23 < x < 28 and 23 < y < 28)
        return shape(x, y) or sheet
    return inside


# The tyre-contact window's photo and drawing tools.
for name, shape in (("1061", move), ("1063", turn), ("1064", sideways), ("1065", with_sheet(move)),
                    ("1066", with_sheet(sideways))):
    png(name + ".png", draw(shape))

for name, shape in (("SHOWMARK", showmark), ("377", pan), ("399", zoom), ("408", move), ("409", turn),
                    ("KAMERA", camera), ("1060", pick)):
    png(name + ".png", draw(shape))
