#!/usr/bin/python3
"""Draws the vehicle sheet's pictures: side views of the vehicle types for the
suspension page (96 x 48) and the body-shape sketch with its dimension marks
(160 x 80). Plain RGBA, drawn from rectangles, circles and lines.

Run in this folder: /usr/bin/python3 make_pictures.py
"""
import struct
import zlib

INK = (40, 40, 40, 255)
BODY = (90, 120, 170, 255)
GREEN = (60, 140, 60, 255)
MARK = (200, 40, 40, 255)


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


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(y0, 0), min(y1, self.h)):
            for x in range(max(x0, 0), min(x1, self.w)):
                self.px[y][x] = c

    def circle(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            if 0 <= x < self.w and 0 <= y < self.h:
                self.px[y][x] = c

    def save(self, name):
        png(name, self.w, self.h, self.px)


def vehicle(name, body, wheels):
    p = Picture(96, 48)
    for r in body:
        p.rect(*r, BODY)
    for x in wheels:
        p.circle(x, 38, 7, INK)
    p.save(name)


vehicle("201.png", [(8, 22, 88, 36), (26, 12, 66, 22)], [24, 72])            # car
vehicle("202.png", [(4, 8, 28, 36), (30, 4, 92, 34)], [16, 60, 78])         # truck
vehicle("215.png", [(14, 10, 90, 34), (0, 28, 14, 31)], [52, 68])           # trailer
p = Picture(96, 48)
p.rect(20, 4, 76, 46, (150, 150, 150, 255))                                 # wall
for y in range(8, 46, 8):
    p.line(20, y, 75, y, INK)
p.save("348.png")
p = Picture(96, 48)
p.rect(44, 24, 52, 46, (120, 80, 40, 255))                                  # tree
p.circle(48, 16, 14, GREEN)
p.save("218.png")
p = Picture(96, 48)
p.circle(24, 38, 8, INK)                                                    # motorcycle
p.circle(72, 38, 8, INK)
p.rect(28, 24, 68, 32, BODY)
p.line(68, 24, 74, 12, INK)
p.save("219.png")
p = Picture(96, 48)
p.circle(48, 8, 6, BODY)                                                    # person
p.rect(43, 15, 53, 32, BODY)
p.rect(43, 32, 47, 47, BODY)
p.rect(49, 32, 53, 47, BODY)
p.save("216.png")

# The body-shape sketch: a saloon in side view with the lengths along the
# bottom and the heights up the sides marked in red.
p = Picture(160, 80)
p.rect(10, 40, 150, 62, BODY)
p.rect(50, 20, 110, 40, BODY)
p.line(30, 40, 50, 20, BODY)
p.line(110, 20, 130, 40, BODY)
p.circle(38, 64, 9, INK)
p.circle(122, 64, 9, INK)
for x in (10, 30, 50, 110, 130, 150):
    p.line(x, 72, x, 78, MARK)
p.line(10, 76, 150, 76, MARK)
for y in (20, 40, 62):
    p.line(2, y, 8, y, MARK)
p.line(4, 20, 4, 62, MARK)
p.save("238.png")
