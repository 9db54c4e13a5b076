#!/usr/bin/python3
"""Draws the dialogs' small pictures, by resource number: the vehicle
administration's duplicate (1076), delete (1063) and exchange (1625) buttons,
the positions table's delete icon strip (428), the lashed load of the
load-securing dialog (440), and the path dialog's remove cross (1063 too), its
five intermediate position marks (1452-1456) and its start (1457) and rest
(1662) marks, the phase-plan
editor's signal states (1235-1240, in the order of the state codes 0 to 5) and
the line-style dialog's icon (178). Plain RGBA, drawn from rectangles and lines. (The v-s-t page's
insert and delete buttons, 2003 and 2004, are the library's own pictures.)

Run in this folder: /usr/bin/python3 make_bitmaps.py
"""
import struct
import zlib

CLEAR = (0, 0, 0, 0)
INK = (40, 40, 40, 255)
BLUE = (60, 100, 170, 255)
RED = (200, 40, 40, 255)
WOOD = (170, 120, 60, 255)
STRAP = (230, 160, 20, 255)
GREY = (150, 150, 150, 255)
GREEN = (40, 150, 60, 255)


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


def canvas(w, h):
    return [[CLEAR] * w for _ in range(h)]


def rect(px, x0, y0, x1, y1, colour, fill=False):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if fill or x in (x0, x1) or y in (y0, y1):
                px[y][x] = colour


def line(px, x0, y0, x1, y1, colour, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        for dy in range(width):
            for dx in range(width):
                if 0 <= y + dy < len(px) and 0 <= x + dx < len(px[0]):
                    px[y + dy][x + dx] = colour


def cross(px, x0, colour):
    line(px, x0 + 3, 3, x0 + 12, 12, colour, 2)
    line(px, x0 + 12, 3, x0 + 3, 12, colour, 2)


duplicate = canvas(16, 16)
rect(duplicate, 1, 1, 9, 9, BLUE)
rect(duplicate, 6, 6, 14, 14, BLUE, True)
png("1076.png", 16, 16, duplicate)

delete = canvas(16, 16)
cross(delete, 0, RED)
png("1063.png", 16, 16, delete)

exchange = canvas(16, 16)
line(exchange, 4, 2, 4, 13, INK)
line(exchange, 1, 5, 4, 2, INK)
line(exchange, 7, 5, 4, 2, INK)
line(exchange, 11, 2, 11, 13, INK)
line(exchange, 8, 10, 11, 13, INK)
line(exchange, 14, 10, 11, 13, INK)
png("1625.png", 16, 16, exchange)

strip = canvas(16, 16)
cross(strip, 0, RED)
png("428.png", 16, 16, strip)

load = canvas(120, 80)
rect(load, 4, 58, 115, 63, GREY, True)          # loading area
for x in (18, 98):                               # wheels
    rect(load, x - 6, 64, x + 6, 75, INK, True)
rect(load, 35, 22, 85, 57, WOOD, True)           # the load
rect(load, 35, 22, 85, 57, INK)
line(load, 20, 58, 40, 22, STRAP, 2)             # lashings over it
line(load, 100, 58, 80, 22, STRAP, 2)
line(load, 40, 22, 80, 22, STRAP, 2)
png("440.png", 120, 80, load)


def mark(colour, dots):
    """A vehicle outline seen from above with dots for the position's number."""
    p = canvas(16, 16)
    rect(p, 2, 4, 13, 11, colour, True)
    rect(p, 3, 5, 12, 10, CLEAR, True)
    for i in range(dots):
        rect(p, 4 + 2 * i, 7, 4 + 2 * i, 8, INK, True)
    return p


for n in range(1, 6):
    png("%d.png" % (1451 + n), 16, 16, mark(BLUE, n))
start = mark(GREEN, 0)
rect(start, 6, 6, 9, 9, GREEN, True)
png("1457.png", 16, 16, start)
rest = mark(RED, 0)
rect(rest, 6, 6, 9, 9, RED, True)
png("1662.png", 16, 16, rest)



# Signal states 0-5: red, yellow, green, flashing green, flashing yellow, red
# and yellow, as the phase blocks show them.
SIG_RED = (255, 0, 0, 255)
SIG_YELLOW = (255, 255, 0, 255)
SIG_GREEN = (0, 255, 0, 255)
SIG_GREY = (192, 192, 192, 255)


def state(code):
    px = canvas(16, 16)
    if code in (0, 1, 2):
        rect(px, 1, 1, 14, 14, (SIG_RED, SIG_YELLOW, SIG_GREEN)[code], True)
    elif code in (3, 4):
        rect(px, 1, 1, 14, 14, SIG_GREY, True)
        for x0 in (1, 9):
            rect(px, x0, 1, x0 + 3, 14, SIG_GREEN if code == 3 else SIG_YELLOW, True)
    else:
        rect(px, 1, 1, 14, 7, SIG_RED, True)
        rect(px, 1, 8, 14, 14, SIG_YELLOW, True)
    rect(px, 1, 1, 14, 14, INK)
    return px


for code in range(6):
    png("%d.png" % (1235 + code), 16, 16, state(code))

# The line-style dialog: three strokes of growing width, the last dashed.
style = canvas(32, 32)
line(style, 4, 7, 27, 7, INK)
line(style, 4, 14, 27, 14, BLUE, 2)
for x in range(4, 28, 8):
    line(style, x, 22, x + 4, 22, RED, 3)
png("178.png", 32, 32, style)
