#!/usr/bin/python3
"""Draws the dialogs' small pictures, by resource number: the vehicle
administration's duplicate (1076), delete (1063) and exchange (1625) buttons,
the positions table's delete icon strip (428), the lashed load of the
load-securing dialog (440), and the path dialog's remove cross (1063 too), its
five intermediate position marks (1452-1456) and its start (1457) and rest
(1662) marks, the slip-angle page's car (201) and truck (202) seen from
above, which the stiffness dialog shows too beside its own vehicle types
seen from above, nose up: trailer (215), occupant or pedestrian (216), tree
or pole (218), motorcycle (219) and wall (348); the tyre-size marking of the
diameter calculator (415) and the small tyre of the tyre dialogs' "+" buttons
(1227); the vehicle front seen from above under the crush profile of the
damage page (1553: 125 pixels wide, its undamaged front line 81 pixels below
the top, where the profile drawing expects it) and the photo catalogue's zoom
in and out (1555, 1556), choose (1218) and add (1554) buttons; the phase-plan
editor's signal states (1235-1240, in the order of the state codes 0 to 5),
the line-style dialog's icon (178) and the object-properties dialog's settings
button (349). Plain RGBA,
drawn from rectangles and lines. (The v-s-t page's insert and delete buttons,
2003 and 2004, are the library's own pictures.)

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



def vehicle(w, h, body, wheels, cabin=None):
    """A vehicle from above, nose up: body rectangle, wheel rectangles, a cabin."""
    p = canvas(w, h)
    for x0, y0, x1, y1 in wheels:
        rect(p, x0, y0, x1, y1, INK, True)
    rect(p, *body, BLUE, True)
    rect(p, *body, INK)
    if cabin:
        rect(p, *cabin, GREY, True)
    return p


png("215.png", 48, 80, vehicle(48, 80, (8, 14, 39, 77), [(4, 52, 8, 64), (39, 52, 43, 64)]))
walker = canvas(48, 48)
rect(walker, 16, 20, 31, 27, BLUE, True)        # shoulders
rect(walker, 20, 16, 27, 31, INK, True)         # head
png("216.png", 48, 48, walker)
tree = canvas(48, 48)
for y in range(48):
    for x in range(48):
        if (x - 23.5) ** 2 + (y - 23.5) ** 2 <= 18 ** 2:
            tree[y][x] = GREEN
rect(tree, 20, 20, 27, 27, WOOD, True)
png("218.png", 48, 48, tree)
png("219.png", 24, 64, vehicle(24, 64, (8, 12, 15, 51), [(10, 2, 13, 14), (10, 50, 13, 62)], (6, 30, 17, 33)))
wall = canvas(64, 24)
rect(wall, 2, 6, 61, 17, GREY, True)
for x in range(2, 62, 10):
    line(wall, x, 6, x, 17, INK)
rect(wall, 2, 6, 61, 17, INK)
png("348.png", 64, 24, wall)


def top_view(length, axles, truck):
    """A vehicle seen from above, front up, with its wheels: the tyre sheet's
    slip-angle page shows it between the columns of the left and right wheels."""
    w, h = 80, 160
    p = canvas(w, h)
    body = GREY if truck else BLUE
    x0, x1 = 24, 55
    if truck:
        rect(p, x0 + 2, 8, x1 - 2, 34, BLUE, True)     # cab
        line(p, 32, 36, 32, h - 10, INK, 2)              # frame rails
        line(p, 47, 36, 47, h - 10, INK, 2)
    else:
        rect(p, x0, 8, x1, 8 + length, body, True)
        rect(p, x0, 8, x1, 8 + length, INK)
    for y in axles:
        line(p, x0 - 6, y + 6, x1 + 6, y + 6, INK)
        rect(p, x0 - 12, y, x0 - 4, y + 12, INK, True)
        rect(p, x1 + 4, y, x1 + 12, y + 12, INK, True)
    return p


png("201.png", 80, 160, top_view(130, (22, 112), False))
png("202.png", 80, 160, top_view(0, (16, 70, 104, 138), True))

# The tyre's size marking with the width, aspect ratio and rim numbers marked
# by lines towards the calculator's three edits.
marking = canvas(140, 50)
rect(marking, 2, 10, 137, 30, GREY, True)
for i, x in enumerate((12, 22, 32)):                 # "205" as bars
    rect(marking, x, 14, x + 6, 26, INK, True)
line(marking, 42, 26, 48, 14, INK)                   # "/"
for x in (54, 64):                                   # "55"
    rect(marking, x, 14, x + 6, 26, INK, True)
rect(marking, 76, 14, 80, 26, RED, True)             # "R"
for x in (88, 98):                                   # "16"
    rect(marking, x, 14, x + 6, 26, INK, True)
for x in (25, 61, 95):                               # leader lines to the edits
    line(marking, x, 30, x, 48, BLUE)
png("415.png", 140, 50, marking)

# The "+" buttons of the tyre dialogs: a small grey tyre with its rim.
tyre = canvas(16, 16)
for y in range(16):
    for x in range(16):
        r = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
        if r <= 7.5:
            tyre[y][x] = GREY if r > 4 else (INK if r > 2.5 else GREY)
png("1227.png", 16, 16, tyre)


front = canvas(164, 206)
BODY = (190, 190, 190, 255)
for y in range(62, 206):
    for x in range(20, 145):
        # Half an ellipse over the width, 19 pixels deep, then the body.
        dx = (x - 82) / 62.5
        edge = 81 - 19 * (max(0.0, 1 - dx * dx)) ** 0.5
        if y >= edge:
            front[y][x] = BODY
for x in range(20, 145):
    front[205][x] = INK
rect(front, 36, 150, 128, 156, INK, True)       # windscreen
rect(front, 24, 96, 40, 104, (230, 230, 150, 255), True)   # lamps
rect(front, 124, 96, 140, 104, (230, 230, 150, 255), True)
png("1553.png", 164, 206, front)


def magnifier(sign):
    p = canvas(16, 16)
    rect(p, 2, 2, 9, 9, INK)
    line(p, 9, 9, 14, 14, INK, 2)
    line(p, 4, 6, 8, 6, INK)
    if sign == "+":
        line(p, 6, 4, 6, 8, INK)
    return p


png("1555.png", 16, 16, magnifier("+"))
png("1556.png", 16, 16, magnifier("-"))
folder = canvas(16, 16)
rect(folder, 1, 4, 14, 13, WOOD, True)
rect(folder, 1, 2, 6, 4, WOOD, True)
rect(folder, 1, 4, 14, 13, INK)
png("1218.png", 16, 16, folder)
add = canvas(16, 16)
rect(add, 7, 2, 8, 13, GREEN, True)
rect(add, 2, 7, 13, 8, GREEN, True)
png("1554.png", 16, 16, add)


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

# The object-properties dialog's settings button: three sliders, each with
# its knob at another place.
sliders = canvas(16, 16)
for y, knob in ((3, 10), (8, 4), (13, 8)):
    line(sliders, 1, y, 14, y, INK)
    rect(sliders, knob - 1, y - 2, knob + 1, y + 2, BLUE, True)
png("349.png", 16, 16, sliders)
