#!/usr/bin/python3
"""Writes the pictures of the program's own commands, one SVG per command id.

All share one style: a 16 x 16 grid, dark strokes 1.5 wide with round ends
(the colour of the theme pictures in theme/), blue for the object a command
works on and a small sign in the lower right corner for what it does (green
plus, red minus, pencil, pointer, gear, ...). They scale to any bar size.

Run in this folder: /usr/bin/python3 make_pictures.py
"""

DARK = "#2e3436"
BLUE = "#3584e4"
LIGHT = "#99c1f1"
GREEN = "#26a269"
RED = "#c01c28"
ORANGE = "#e66100"
YELLOW = "#f5c211"
WHITE = "#ffffff"
GREY = "#9a9996"


def line(d, colour=DARK, width=1.5, dash=None, opacity=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    if opacity is not None:
        extra += f' stroke-opacity="{opacity}"'
    return (f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"{extra}/>')


def shape(d, fill=BLUE, stroke=DARK, width=1, opacity=None):
    extra = f' fill-opacity="{opacity}"' if opacity is not None else ""
    edge = f' stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round"' if stroke else ""
    return f'<path d="{d}" fill="{fill}"{extra}{edge}/>'


def circle(cx, cy, r, fill="none", stroke=DARK, width=1.5, dash=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    edge = f' stroke="{stroke}" stroke-width="{width}"' if stroke else ""
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"{edge}{extra}/>'


def rect(x, y, w, h, fill="none", stroke=DARK, width=1.5, rx=0, dash=None, opacity=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    if opacity is not None:
        extra += f' fill-opacity="{opacity}"'
    edge = f' stroke="{stroke}" stroke-width="{width}"' if stroke else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}"{edge}{extra}/>'


def group(parts, dx=0, dy=0, scale=1):
    return f'<g transform="translate({dx} {dy}) scale({scale})">' + "".join(parts) + "</g>"


# --- objects ---------------------------------------------------------------

def car(dx=0, dy=0, scale=1, fill=BLUE, stroke=DARK, dash=None):
    """A car seen from above, front to the right."""
    body = rect(1.5, 4.5, 12, 7, fill=fill, stroke=stroke, width=1.2, rx=2.2, dash=dash)
    glass = line("M9.5 6v4M4 6.2v3.6", WHITE if fill != "none" else stroke, 1.2)
    return group([body, glass], dx, dy, scale)


def sheet(dx=0, dy=0, scale=1):
    """A drawing sheet with a little drawing on it."""
    return group([shape("M2.5 1.5h8l3 3v10h-11z", WHITE, DARK, 1.2),
                  line("M4.5 11.5l2.5-4 2 2 2.5-4", BLUE, 1.3)], dx, dy, scale)


def picture(dx=0, dy=0, scale=1):
    return group([rect(1.5, 2.5, 13, 11, WHITE, DARK, 1.2, rx=1),
                  shape("M2.5 12.5l4-5 3 3.5 2-2 2.5 3.5z", GREEN, None),
                  circle(11, 5.5, 1.4, YELLOW, None)], dx, dy, scale)


def polygon(fill=BLUE, dx=0, dy=0, scale=1, pattern=None):
    parts = [shape("M2 4.5l6-3 6.5 4-2 7.5-9 1z", fill, DARK, 1.2, opacity=0.85)]
    if pattern == "friction":
        parts += [circle(x, y, 0.8, DARK, None) for x, y in ((5, 6), (8, 5), (11, 7), (6, 10), (9, 9.5), (11.5, 11))]
    if pattern == "slope":
        parts.append(line("M4.5 11.5l6-6M8 5.5h2.5v2.5", WHITE, 1.4))
    return group(parts, dx, dy, scale)


def follow_path(dx=0, dy=0, scale=1):
    return group([line("M1.5 13.5c3-1 2-6 6-7s4-4 7-5", BLUE, 2),
                  circle(1.8, 13.3, 1.3, DARK, None), shape("M12 0.8l3.2 0.4-1.6 2.8z", DARK, None)], dx, dy, scale)


def road(dx=0, dy=0, scale=1):
    return group([shape("M4 15.5l2.5-15h3l2.5 15z", GREY, None),
                  line("M4 15.5l2.5-15M12 15.5l-2.5-15", DARK, 1.2),
                  line("M8 14v-2M8 9.5v-2M8 5v-2", WHITE, 1.2)], dx, dy, scale)


def cube(dx=0, dy=0, scale=1):
    return group([shape("M2.5 5.5l5-3 6 2v7l-5 3-6-2z", LIGHT, DARK, 1.2),
                  line("M2.5 5.5l6 2 5-3M8.5 7.5v7", DARK, 1.2)], dx, dy, scale)


def magnifier(dx=0, dy=0, scale=1, inner=()):
    return group([circle(6.5, 6.5, 4.5, WHITE, DARK, 1.5), *inner, line("M10 10l4.5 4.5", DARK, 2.2)], dx, dy, scale)


def clock(dx=0, dy=0, scale=1):
    return group([circle(8, 9, 5.5, WHITE, DARK, 1.4), line("M8 9V5.5M8 9l2.5 1.5", DARK, 1.3),
                  line("M6.5 1.5h3M8 1.5v2", DARK, 1.3)], dx, dy, scale)


def snap_line():
    return line("M1.5 13.5l12-11", DARK, 1.3)


def pile(fill=LIGHT):
    """Two shapes, one over the other."""
    return [rect(1.5, 1.5, 8, 8, fill, DARK, 1.2), rect(6.5, 6.5, 8, 8, BLUE, DARK, 1.2)]


# --- signs in the lower right corner ---------------------------------------

def plus_sign():
    return circle(12, 12, 3.6, GREEN, WHITE, 1) + line("M12 10v4M10 12h4", WHITE, 1.4)


def minus_sign():
    return circle(12, 12, 3.6, RED, WHITE, 1) + line("M10 12h4", WHITE, 1.4)


def pencil_sign():
    return (shape("M15 8.5l-6 6-2.5 1 1-2.5 6-6z", YELLOW, DARK, 1)
            + line("M12.5 7l2 2", DARK, 1))


def pointer_sign():
    return shape("M9 7.5v8l2-2 1.5 3 1.5-.8-1.5-3h3z", WHITE, DARK, 1)


def gear_sign():
    return circle(12, 12, 2.6, "none", DARK, 2.2, dash="1.3 0.75") + circle(12, 12, 1.9, DARK, None) + circle(12, 12, 0.8, WHITE, None)


def list_sign():
    return rect(8.5, 8.5, 7, 7, WHITE, DARK, 1) + line("M10.5 10.5h3M10.5 12.5h3M10.5 14h2", DARK, 0.9)


def eye_sign():
    return (shape("M8 12.5c1.5-2.5 6.5-2.5 8 0-1.5 2.5-6.5 2.5-8 0z", WHITE, DARK, 1)
            + circle(12, 12.5, 1.3, DARK, None))


def check_sign(colour=GREEN):
    return circle(12, 12, 3.6, colour, WHITE, 1) + line("M10.2 12.1l1.3 1.3 2.4-2.6", WHITE, 1.3)


def move_arrows(cx=8, cy=8, r=6, colour=DARK):
    a = 1.8
    return (line(f"M{cx - r} {cy}h{2 * r}M{cx} {cy - r}v{2 * r}", colour, 1.3)
            + line(f"M{cx - r + a} {cy - a}l-{a} {a} {a} {a}M{cx + r - a} {cy - a}l{a} {a}-{a} {a}"
                   f"M{cx - a} {cy - r + a}l{a}-{a} {a} {a}M{cx - a} {cy + r - a}l{a} {a} {a}-{a}", colour, 1.3))


def turn_arrow(colour=DARK):
    return line("M13.5 8a5.5 5.5 0 1 1-2-4.3M11.8 1.2l-.3 2.5 2.5.4", colour, 1.5)


def scale_arrow():
    return line("M8 8l6.5-6.5M10 1.5h4.5v4.5", DARK, 1.4)


# --- the commands ----------------------------------------------------------

P = {}

# Files and data.
P[7003] = [car(0, -1), plus_sign()]
P[375] = [car(0, -2.5), shape("M8.5 10.5c0-1 7-1 7 0v4c0 1-7 1-7 0z", LIGHT, DARK, 1),
          line("M8.5 10.5c0 1 7 1 7 0M8.5 12.5c0 1 7 1 7 0", DARK, 1)]
P[328] = [sheet(-0.5, -0.5, 0.9), line("M12.5 9v6M10 12.5l2.5 2.5 2.5-2.5", GREEN, 1.6)]
P[388] = [picture(0, -1, 0.85), line("M12.5 9v6M10 12.5l2.5 2.5 2.5-2.5", GREEN, 1.6)]
P[7203] = [sheet(-0.5, -0.5, 0.9), shape("M9 9h6v6.5h-6z", BLUE, DARK, 1), rect(10.5, 9, 3, 2.2, WHITE, None)]
P[460] = [picture(0, 0, 0.8), group([move_arrows(12, 12, 3.6, DARK)])]
P[128] = [picture(0, 0, 0.75), scale_arrow()]
P[7118] = [rect(1.5, 3.5, 9, 7, LIGHT, DARK, 1.2), rect(5.5, 6.5, 9, 7, BLUE, DARK, 1.2, opacity=0.6),
           line("M5.5 5v-1.5M8.5 5v-1.5M8 15v-1.5M11 15v-1.5", DARK, 1)]

# The view.
P[6900] = [magnifier(inner=[rect(4, 4, 5, 5, "none", BLUE, 1.2, dash="1.5 1")])]
P[6902] = [magnifier(inner=[line("M8.5 6.5h-4M6 4.5l-2 2 2 2", BLUE, 1.3)])]
P[7380] = [rect(1.5, 1.5, 8, 8, "none", BLUE, 1.2, dash="2 1.2"), magnifier(5, 5, 0.65)]
P[32773] = [move_arrows()]
P[459] = [sheet(-1, -1, 0.8), group([move_arrows(12, 12, 3.6)])]
P[305] = [line("M1.5 5.5h13M1.5 10.5h13M5.5 1.5v13M10.5 1.5v13", DARK, 1.2),
          rect(1.5, 1.5, 13, 13, "none", DARK, 1.2)]
P[302] = [line("M1.5 4.5h13M1.5 8.5h13M5.5 1.5v9M10.5 1.5v9", GREY, 1),
          rect(1.5, 11, 13, 4, YELLOW, DARK, 1), line("M4 11v2M7 11v1.3M10 11v2M13 11v1.3", DARK, 1)]
P[7461] = [sheet(-0.5, -0.5, 0.85), eye_sign()]
P[7460] = [picture(0, -1.5, 0.8), eye_sign()]
P[7464] = [car(-1, -3, 0.7, fill=LIGHT, stroke=GREY), car(2.5, 1, 0.7, fill=LIGHT, stroke=GREY),
           car(6, 5, 0.7)]
P[35001] = [rect(1.5, 2.5, 13, 5, LIGHT, DARK, 1.2), line("M4 5h1M7 5h1M10 5h1", DARK, 1.5), gear_sign()]

# Vehicles.
P[109] = [car(0, -2), circle(12, 12, 3, "none", RED, 1.2), line("M12 8v8M8 12h8", RED, 1)]
P[531] = [rect(1.5, 5.5, 9, 7, LIGHT, DARK, 1.2, rx=1), shape("M10.5 7.5l4-2v7l-4-2z", BLUE, DARK, 1.2),
          circle(4, 3.5, 1.6, "none", DARK, 1.1), circle(8, 3.5, 1.6, "none", DARK, 1.1)]
P[309] = [rect(0.5, 5.5, 15, 5, YELLOW, DARK, 1.2), line("M3 5.5v2.5M5.5 5.5v1.5M8 5.5v2.5M10.5 5.5v1.5M13 5.5v2.5", DARK, 1)]
P[32832] = [car(0, -2, dash="1.6 1", fill="none"), shape("M12 15.5c-1-2-3-3-3-5a3 3 0 0 1 6 0c0 2-2 3-3 5z", RED, DARK, 1),
            circle(12, 10.5, 1, WHITE, None)]
P[6001] = [line("M1 13.5h14M1 15h14", DARK, 1), line("M3 13.5v1.5M6 13.5v1.5M9 13.5v1.5M12 13.5v1.5", DARK, 0.8),
           rect(1.5, 3.5, 13, 7.5, BLUE, DARK, 1.2, rx=1.5), rect(3, 5, 3, 3, WHITE, None), rect(7, 5, 3, 3, WHITE, None),
           line("M5 11v2M11 11v2", DARK, 1.2)]
P[7462] = [car(0, -2, dash="1.6 1", fill="none"), plus_sign()]
P[7463] = [car(0, -3.5, 0.8, fill=LIGHT), car(0, 0.5, 0.8, fill=LIGHT), car(0, 4.5, 0.8), line("M13 2.5h2M13 6.5h2M13 10.5h2", DARK, 1.2)]

# Simulation.
FWD = "M4.5 3v10l8-5z"
BACK = "M11.5 3v10l-8-5z"
P[32792] = [shape(BACK, BLUE, DARK, 1.2)]
P[32791] = [shape("M9.5 3.5v7l-6-3.5z", BLUE, DARK, 1.2), line("M12 4a5 5 0 1 1-2.5 9.3M8 13.8l1.6-.6-.6-1.6", DARK, 1.3)]
P[32789] = [shape("M3 3v10l7-5z", BLUE, DARK, 1.2), line("M12.5 3v10", DARK, 2)]
P[32849] = [shape(BACK, LIGHT, DARK, 1, opacity=0.9), shape("M10 8.5l5 0v1.5l-2 1v3.5l-.5 1-.5-1v-3.5l-2-1z", RED, DARK, 0.8)]
P[32848] = [shape(FWD, LIGHT, DARK, 1, opacity=0.9), shape("M10 8.5l5 0v1.5l-2 1v3.5l-.5 1-.5-1v-3.5l-2-1z", RED, DARK, 0.8)]
P[32803] = [clock(-1, -1, 0.9), plus_sign()]
P[7182] = [line("M1.5 4.5h9M1.5 11.5h9", BLUE, 2), line("M12.5 2v12", DARK, 1.5),
           line("M9 2.5l2 2-2 2M9 9.5l2 2-2 2", BLUE, 1.3)]
P[7183] = [clock(-1, -1, 0.9), circle(12, 12, 3.6, ORANGE, WHITE, 1),
           '<ellipse cx="12" cy="12" rx="1.1" ry="1.7" fill="none" stroke="#ffffff" stroke-width="1"/>']
ICON_ACTIVE = [car(0, -2), check_sign()]
ICON_MIXED = [car(-1, -2, fill=LIGHT), car(1.5, 1, 0.8), circle(12, 12, 3.6, ORANGE, WHITE, 1), line("M10 12h4", WHITE, 1.4)]
ICON_INACTIVE = [car(0, -2, fill=GREY, stroke=GREY), circle(12, 12, 3.6, GREY, WHITE, 1), line("M10.3 13.7l3.4-3.4", WHITE, 1.4)]
P[32807] = ICON_ACTIVE

# Drawing tools.
P[7240] = [shape("M4 1.5v12l3-3 2 4.5 2-1-2-4.5h4.5z", WHITE, DARK, 1.2)]
P[7241] = [rect(4.5, 4.5, 7, 7, LIGHT, DARK, 1.2), turn_arrow(BLUE)]
P[7256] = [line("M2.5 13.5l11-11", DARK, 1.5), rect(1, 12, 3, 3, BLUE, None), rect(12, 1, 3, 3, BLUE, None)]
P[7250] = [line("M1.5 13.5l3-8 5 5 5-9", DARK, 1.5), *[rect(x - 1.2, y - 1.2, 2.4, 2.4, BLUE, None) for x, y in ((1.5, 13.5), (4.5, 5.5), (9.5, 10.5), (14.5, 1.5))]]
P[7251] = [line("M1.5 13.5c2-10 6-10 7-5s4 5 6-7", DARK, 1.5), circle(1.5, 13.5, 1.2, BLUE, None), circle(14.5, 1.5, 1.2, BLUE, None)]
P[7252] = [rect(2.5, 4.5, 11, 7, LIGHT, DARK, 1.5)]
P[7253] = [line("M2.5 13a6.5 6.5 0 0 1 11 0", DARK, 1.5), circle(2.5, 13, 1.2, BLUE, None), circle(13.5, 13, 1.2, BLUE, None), circle(8, 4.5, 1.2, BLUE, None)]
P[7254] = [circle(8, 8, 6, LIGHT, DARK, 1.5), circle(8, 8, 1, BLUE, None)]
P[7255] = [line("M3 14L8 2l5 12M5 9.5h6", DARK, 1.8)]
P[7220] = [line("M1.5 3v10M14.5 3v10", DARK, 1.2), line("M1.5 8h13", BLUE, 1.2), shape("M1.5 8l3-1.8v3.6zM14.5 8l-3-1.8v3.6z", BLUE, None)]
P[7207] = [shape("M2 13.5l6-11 6 11z", BLUE, DARK, 1.2)]
P[7257] = [shape("M8 1.5l1.9 4.1 4.5.5-3.4 3 1 4.4L8 11.2l-4 2.3 1-4.4-3.4-3 4.5-.5z", YELLOW, DARK, 1.1)]
P[7324] = [rect(1.5, 1.5, 9, 9, "none", DARK, 1.2, dash="2 1.2"), circle(4.5, 5, 2, LIGHT, DARK, 1), rect(6, 5, 3.5, 4, BLUE, DARK, 1), plus_sign()]
P[7326] = [rect(6.5, 5.5, 8, 8, LIGHT, DARK, 1.2), circle(9, 9, 1.6, BLUE, None), line("M1.5 1.5l5 5M6.5 3v3.5H3", GREEN, 1.6)]
P[7205] = [road()]
P[7263] = [shape("M6 0.5h4v5.5h5.5v4H10v5.5H6V10H0.5V6H6z", GREY, DARK, 1),
           line("M8 1.5v3M8 11.5v3M1.5 8h3M11.5 8h3", WHITE, 1.1)]
P[7122] = [shape("M1.5 11.5l4-8h9l-4 8z", LIGHT, DARK, 1.3), line("M1.5 11.5v2.5h9v-2.5M14.5 3.5v2.5l-4 8", GREY, 1, dash="1.2 1")]
MESH = [shape("M1.5 12.5l3-9h8l2 9z", LIGHT, DARK, 1.2), line("M4.5 3.5l3.5 9 4.5-9M3 8h10.6M8 12.5l-5-4.5M8 12.5l5.6-4.5", DARK, 0.9)]
P[7223] = MESH
P[7225] = MESH + [plus_sign()]
P[7210] = [line(f"M{x - 1.5} {y - 1.5}l3 3M{x + 1.5} {y - 1.5}l-3 3", BLUE, 1.3) for x, y in ((3, 4), (8, 2.5), (12.5, 6), (5, 10), (11, 12.5))]
P[7212] = [line("M2 1.5v12.5h12.5", DARK, 1.3), line("M2.5 12c3-1 5-8 11-9", BLUE, 1.5), line("M2.5 6.5h11", RED, 1.2, dash="2 1.2")]
P[7213] = [rect(2, 2, 12, 12, WHITE, DARK, 1.3), line("M2 6.5l4.5-4.5M2 11l9-9M3 14l11-11M7.5 14l6.5-6.5M12 14l2-2", BLUE, 1)]
P[7262] = [sheet(-1, -1, 0.85), gear_sign()]
P[7328] = P[7262]

# Modifying.
P[7301] = [rect(1.5, 1.5, 6, 6, LIGHT, DARK, 1.2, dash="1.5 1"), rect(8.5, 8.5, 6, 6, BLUE, DARK, 1.2), line("M5 5l6 6M8 11h3V8", GREEN, 1.3)]
P[7302] = [rect(1.5, 1.5, 8, 8, BLUE, DARK, 1.2), rect(6.5, 6.5, 8, 8, BLUE, DARK, 1.2), plus_sign()]
P[7303] = [rect(1.5, 8.5, 6, 6, BLUE, DARK, 1.2), rect(1.5, 1.5, 13, 13, "none", DARK, 1.2, dash="2 1.2"), line("M7.5 8.5l5-5M9.5 3.5h3v3", GREEN, 1.3)]
P[7304] = P[7241]
P[7305] = [shape("M1.5 13.5l5-10v10z", BLUE, DARK, 1.2), shape("M14.5 13.5l-5-10v10z", LIGHT, DARK, 1.2, opacity=0.7), line("M8 1v14", RED, 1.1, dash="2 1")]
P[7306] = [rect(1.5, 4.5, 7, 7, LIGHT, DARK, 1.2), rect(8.5, 4.5, 6, 7, "none", DARK, 1.2, dash="1.5 1"), line("M6 8h8M12 6l2 2-2 2", GREEN, 1.4)]
P[7309] = [line("M1.5 6.5c4-5 9-5 13 0", DARK, 1.5), line("M1.5 13.5c4-5 9-5 13 0", BLUE, 1.5), line("M8 4.5v4M6.5 7l1.5 1.5L9.5 7", GREEN, 1.1)]
P[7310] = [rect(x, y, 3.5, 3.5, BLUE, DARK, 1) for x in (1.5, 6.25, 11) for y in (1.5, 6.25, 11)]
P[7313] = [line("M2 13.5l12-11", DARK, 1.5), line("M2 4h6", BLUE, 1.5), line("M8 4h6", RED, 1.3, dash="1.5 1.2"), line("M10 2l2.5 4M12.5 2L10 6", RED, 1.1)]
P[7314] = [line("M14 1.5v13", DARK, 1.5), line("M1.5 8h6", BLUE, 1.5), line("M7.5 8h6", BLUE, 1.3, dash="1.5 1.2"), line("M11 5.5l2.5 2.5-2.5 2.5", GREEN, 1.3)]
P[7317] = [line("M1.5 13.5l4.5-4.5M10 5l4.5-4.5", BLUE, 1.6), line("M5 5l6 6", RED, 1.1, dash="1.2 1.2")]
P[7204] = [cube(-1, 1, 0.75), line("M9 7l5.5-5.5M10.5 1.5h4v4", GREEN, 1.4)]
P[7201] = [cube(-1, -1, 0.8), group([move_arrows(12, 12, 3.6, GREEN)])]
P[7202] = [cube(1, 1, 0.8), turn_arrow(GREEN)]
P[7181] = [shape("M1.5 12.5l4-2h9l-4 2z", BLUE, DARK, 1), line("M1.5 12.5v-6l4-2h9v6M10.5 12.5v-6h-9M10.5 6.5l4-2", GREY, 1, dash="1.2 1"),
           line("M8 10V2M6 4l2-2 2 2", GREEN, 1.4)]
P[7208] = [shape("M1.5 13.5l3-11 10 2-3 9z", LIGHT, DARK, 1.2), line("M4.5 2.5l7 11M1.5 13.5l13-9", DARK, 1)]
FRONT = [rect(1.5, 1.5, 8, 8, LIGHT, DARK, 1.2), rect(6.5, 6.5, 8, 8, BLUE, DARK, 1.2)]
BACKMOST = [rect(6.5, 6.5, 8, 8, BLUE, DARK, 1.2), rect(1.5, 1.5, 8, 8, LIGHT, DARK, 1.2)]
P[7258] = FRONT + [line("M3 15V11.5M1.5 13l1.5-1.5L4.5 13", GREEN, 1.2)]
P[7259] = BACKMOST + [line("M13 1v3.5M11.5 3l1.5 1.5L14.5 3", RED, 1.2)]
P[7099] = P[7258]
P[7100] = P[7259]
P[7265] = [rect(0.5, 0.5, 15, 15, "none", DARK, 1, dash="2 1.2"), circle(5.5, 6, 3, LIGHT, DARK, 1.2), rect(7.5, 7.5, 6, 6, BLUE, DARK, 1.2)]
P[7266] = [rect(0.5, 0.5, 7, 15, "none", GREY, 1, dash="2 1.2"), rect(8.5, 0.5, 7, 15, "none", GREY, 1, dash="2 1.2"),
           circle(4, 6, 2.5, LIGHT, DARK, 1.2), rect(9.5, 8, 5, 5, BLUE, DARK, 1.2)]
P[7327] = [rect(5.5, 5.5, 5, 5, BLUE, DARK, 1.2), line("M4 4L1.5 1.5M12 4l2.5-2.5M4 12l-2.5 2.5M12 12l2.5 2.5M8 3.5V.5M8 12.5v3M3.5 8H.5M12.5 8h3", ORANGE, 1.2)]

# Styles.
P[7260] = [line("M2 12L6 2l4 10M3.5 8.5h5", DARK, 1.6), rect(1, 13.5, 14, 2, BLUE, None), shape("M15 3l-4 6-1.5.5.5-1.5 4-6z", YELLOW, DARK, 0.8)]
P[7308] = [line("M2.5 9.5l9-8", DARK, 1.5), shape("M12.5 0.5l2 2-9 8-2.5 1 1-2.5z", YELLOW, DARK, 1), rect(1, 12.5, 14, 3, RED, DARK, 1)]
P[7261] = [shape("M8 9.5l6.5-3-6.5-3-6.5 3z", GREY, DARK, 1), shape("M8 12.5l6.5-3-6.5-3-6.5 3z", LIGHT, DARK, 1, opacity=0.9),
           shape("M8 15.5l6.5-3-6.5-3-6.5 3z", BLUE, DARK, 1)]
P[7307] = [line("M1.5 3.5h13", DARK, 1.5), line("M1.5 8h13", DARK, 1.5, dash="3 1.8"), line("M1.5 12.5h13", BLUE, 1.5, dash="4 1.5 0.5 1.5")]

# Object snaps: the marker the drawing tools show, on a line or a circle.
P[7403] = [snap_line(), rect(10.5, 0.5, 4.5, 4.5, "none", ORANGE, 1.4)]
P[7404] = [snap_line(), shape("M7.5 4.5l3 5h-6z", "none", ORANGE, 1.4)]
P[7409] = [circle(8, 8, 6, "none", DARK, 1.3), circle(8, 8, 2.2, "none", ORANGE, 1.4)]
P[7413] = [circle(8, 8, 3.5, "none", ORANGE, 1.3), line("M5.5 5.5l5 5M10.5 5.5l-5 5", ORANGE, 1.2), circle(8, 8, 0.9, DARK, None)]
P[7405] = [line("M2 12a6 6 0 0 1 12 0", DARK, 1.3), shape("M8 3l2.5 2.5L8 8 5.5 5.5z", "none", ORANGE, 1.4)]
P[7407] = [line("M1.5 13.5l13-11M1.5 2.5l13 11", DARK, 1.3), line("M5.5 5.5l5 5M10.5 5.5l-5 5", ORANGE, 1.8)]
P[7412] = [rect(1.5, 6.5, 10, 8, LIGHT, DARK, 1), line("M3.5 9.5h5M3.5 12h3", DARK, 1), rect(0.5, 4, 4, 4, "none", ORANGE, 1.4)]
P[7410] = [line("M1.5 14h13M8 14V2", DARK, 1.3), line("M8 10h2.5v4", ORANGE, 1.4), circle(8, 14, 1.2, ORANGE, None)]
P[7411] = [circle(6, 10, 4.5, "none", DARK, 1.3), line("M1.5 4l13-2.5", DARK, 1.3), circle(5.2, 3.2, 2, "none", ORANGE, 1.4)]
P[7408] = [snap_line(), shape("M5 3.5h5l-5 5h5z", "none", ORANGE, 1.4)]
P[7406] = [line("M1.5 13.5l7-6M1.5 2.5l7 6", DARK, 1.3), line("M8.5 7.5l5-4.5M8.5 8.5l5 4.5", DARK, 1, dash="1.2 1"),
           rect(9, 5, 3.5, 3.5, "none", ORANGE, 1.3)]
P[7414] = [rect(4, 4, 8, 8, "none", ORANGE, 1.4), circle(8, 8, 7, "none", RED, 1.4), line("M3 13l10-10", RED, 1.4)]
P[7402] = [snap_line(), rect(0.5, 0.5, 5, 5, "none", ORANGE, 1.4), gear_sign()]

# Pictures.
P[8110] = [rect(2.5, 2.5, 10, 12.5, LIGHT, DARK, 1.2, rx=1), rect(5, 1, 5, 3, GREY, DARK, 1), picture(7, 7, 0.55)]
P[7101] = [circle(7, 7, 5.5, WHITE, DARK, 1.3), shape("M7 1.5a5.5 5.5 0 0 1 0 11z", DARK, None), plus_sign()]
P[7102] = [circle(7, 7, 5.5, WHITE, GREY, 1.3), shape("M7 1.5a5.5 5.5 0 0 1 0 11z", GREY, None), minus_sign()]
SUN = [circle(7, 7, 3, YELLOW, DARK, 1.1), line("M7 .8v1.5M7 11.7v1.5M.8 7h1.5M11.7 7h1.5M2.6 2.6l1 1M10.4 10.4l1 1M2.6 11.4l1-1M10.4 3.6l1-1", DARK, 1.1)]
P[7103] = SUN + [plus_sign()]
P[7104] = [circle(7, 7, 3, GREY, DARK, 1.1), line("M7 .8v1.5M7 11.7v1.5M.8 7h1.5M11.7 7h1.5", GREY, 1.1), minus_sign()]
CHECKER = [rect(1.5, 1.5, 11, 11, WHITE, DARK, 1.1), rect(1.5, 1.5, 3.7, 3.7, GREY, None), rect(8.8, 1.5, 3.7, 3.7, GREY, None),
           rect(5.2, 5.2, 3.7, 3.7, GREY, None), rect(1.5, 8.8, 3.7, 3.7, GREY, None), rect(8.8, 8.8, 3.7, 3.7, GREY, None)]
P[7105] = CHECKER + [rect(3, 3, 8, 8, BLUE, None, opacity=0.35), plus_sign()]
P[7106] = CHECKER + [rect(3, 3, 8, 8, BLUE, None, opacity=0.85), minus_sign()]
P[7107] = [picture(-0.5, 2, 0.5), shape("M9.5 6h5.5v6.5h-5.5z", LIGHT, DARK, 1, opacity=0.7), line("M8 1v14", RED, 1.1, dash="2 1"),
           line("M3 3.5c2-2 8-2 10 0M11.5 2l1.5 1.5-1.5 1.5", DARK, 1)]

# Friction polygons, slope polygons, follow paths, roads.
for mode, draw, select, props, kind in ((7188, 7189, 32859, 32860, "friction"), (7190, 7191, 32861, 32862, "slope")):
    fill = YELLOW if kind == "friction" else LIGHT
    P[mode] = [polygon(fill, pattern=kind)]
    P[draw] = [polygon(fill, -0.5, -0.5, 0.8, pattern=kind), pencil_sign()]
    P[select] = [polygon(fill, -0.5, -0.5, 0.8, pattern=kind), pointer_sign()]
    P[props] = [polygon(fill, -0.5, -0.5, 0.8, pattern=kind), list_sign()]
P[7194] = [follow_path()]
P[7195] = [follow_path(-0.5, -0.5, 0.8), pencil_sign()]
P[32863] = [follow_path(-0.5, -0.5, 0.8), pointer_sign()]
P[32852] = [road(-1, 0, 0.9), plus_sign()]

# The finite-element model window and the occupant solver's coupling.
P[7130] = [rect(1.5, 1.5, 13, 13, LIGHT, DARK, 1.2),
           line("M1.5 8h13M8 1.5v13M1.5 1.5l13 13M1.5 8l6.5 6.5M8 1.5l6.5 6.5", DARK, 1),
           *[circle(x, y, 1.1, BLUE, None) for x, y in ((8, 8), (1.5, 8), (8, 1.5), (14.5, 8), (8, 14.5))]]
P[7017] = [line("M3.5 3l1.5 10h9", GREY, 1.8), circle(7.5, 3.5, 2, BLUE, DARK, 1),
           line("M7 6l.5 5h4l1.5 3.5", BLUE, 2), line("M7.3 8l3.2 -1", BLUE, 1.6)]

ICONS = {381: ICON_ACTIVE, 1097: ICON_MIXED, 1098: ICON_INACTIVE}


def write(name, parts):
    with open(name, "w", encoding="utf-8") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">\n')
        for p in parts:
            f.write(p + "\n")
        f.write("</svg>\n")


if __name__ == "__main__":
    for command, parts in P.items():
        write(f"{command}.svg", parts)
    for icon, parts in ICONS.items():
        write(f"icon{icon}.svg", parts)
