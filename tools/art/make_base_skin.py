#!/usr/bin/env python3
"""Draws Korvale's base skin: the 800 x 600 window picture "Skin", the 16 x 16 action icons and
the program and document icons. Python standard library only; the output is the same on every
run, so the files under src/skins/art/ can be checked against it.

    python3 tools/art/make_base_skin.py [output folder]

Shapes are signed distance functions (negative inside, in pixels), so edges are smoothed from
the distance alone. The window outline itself is hard-edged: a pixel is either the transparent
colour or opaque, as the window region takes it.
"""

import math
import os
import struct
import sys

WIDTH, HEIGHT = 800, 600
TRANSPARENT = (128, 0, 128)
ICON_MASK = (255, 0, 255)  # an icon's top-left pixel; nothing inside an icon uses it

# The base skin's places (string table entries 105 to 126).
TREE = (296, 208, 297, 281)
TREE_COLOR = (135, 170, 184)
HOTSPOTS = {
    "Min": (674, 45, 35, 28),
    "Close": (713, 46, 32, 26),
    "Find": (174, 144, 69, 23),
    "New": (50, 45, 59, 43),
    "Open": (120, 45, 59, 43),
    "Save": (189, 45, 59, 43),
    "Add": (262, 45, 59, 43),
    "Edit": (332, 45, 59, 43),
    "Del": (402, 45, 59, 43),
    "Sys": (734, 481, 21, 68),
}
FIELDS = {
    "Title": ((173, 308, 87, 16), (167, 189, 197), "Title"),
    "Name": ((174, 364, 87, 15), (167, 189, 197), "User name"),
    "Pass": ((175, 416, 87, 16), (167, 189, 197), "Password"),
    "Date": ((176, 474, 87, 16), (167, 189, 197), "Modified"),
    "Find": ((98, 181, 133, 16), (142, 201, 224), None),
}

# --- shapes ---------------------------------------------------------------------------------


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def rbox(x0, y0, x1, y1, r):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def f(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

    return f


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else clamp(((x - ax) * dx + (y - ay) * dy) / ll)
    return math.hypot(x - ax - dx * t, y - ay - dy * t)


def polyline(points, w):
    segs = list(zip(points, points[1:])) or [(points[0], points[0])]

    def f(x, y):
        return min(seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - w

    return f


def strokes(lines, w):
    parts = [polyline(p, w) for p in lines]
    return lambda x, y: min(p(x, y) for p in parts)


def polygon(points):
    n = len(points)

    def f(x, y):
        d = min(seg_dist(x, y, *points[i], *points[(i + 1) % n]) for i in range(n))
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return -d if inside else d

    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def inter(*fs):
    return lambda x, y: max(f(x, y) for f in fs)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def arc(cx, cy, rx, ry, a0, a1, steps=None):
    """Points along an ellipse, angles in degrees, counter-clockwise with y up."""
    steps = steps or max(6, int(abs(a1 - a0) / 10))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


# --- canvas ---------------------------------------------------------------------------------


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(map(float, colour)) for _ in range(w * h)]
        self.alpha = [1.0] * (w * h)

    def paint(self, sdf, paint, box=None, opacity=1.0, soft=1.0):
        """Blends paint (a colour or a function of x, y) where sdf is inside; soft widens the
        smoothed edge, for shadows and glows."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        fixed = None if callable(paint) else paint
        for y in range(y0, y1):
            row = y * self.w
            for x in range(x0, x1):
                d = sdf(x + 0.5, y + 0.5)
                a = clamp(0.5 - d / soft) * opacity
                if a <= 0:
                    continue
                c = fixed or paint(x + 0.5, y + 0.5)
                p = self.px[row + x]
                p[0] += (c[0] - p[0]) * a
                p[1] += (c[1] - p[1]) * a
                p[2] += (c[2] - p[2]) * a

    def rgb(self, x, y):
        return tuple(int(round(clamp(v, 0, 255))) for v in self.px[y * self.w + x])


def vgrad(y0, y1, top, bottom):
    return lambda x, y: mix(top, bottom, clamp((y - y0) / max(1, y1 - y0)))


# --- lettering ------------------------------------------------------------------------------
# A stroke font on a grid: baseline 0, x-height 5, capitals 7, y up. Each glyph is its advance
# width and its strokes.

GLYPHS = {
    " ": (2.2, []),
    "K": (4.4, [[(0, 0), (0, 7)], [(4.2, 7), (0, 2.7)], [(1.5, 4.2), (4.4, 0)]]),
    "o": (4.4, [arc(2.2, 2.5, 2.2, 2.5, 0, 360, 36)]),
    "r": (3.0, [[(0, 0), (0, 5)], arc(2.5, 2.7, 2.5, 2.2, 180, 70, 12)]),
    "v": (4.4, [[(0, 5), (2.2, 0), (4.4, 5)]]),
    "a": (4.2, [arc(2.0, 2.5, 2.0, 2.5, 0, 360, 36), [(4.1, 0), (4.1, 5)]]),
    "l": (1.0, [[(0.5, 0), (0.5, 7.3)]]),
    "e": (4.4, [[(0.1, 2.5), (4.4, 2.5)] + arc(2.25, 2.5, 2.15, 2.5, 0, 315, 32)]),
    "T": (5.0, [[(0, 7), (5, 7)], [(2.5, 7), (2.5, 0)]]),
    "i": (1.0, [[(0.5, 0), (0.5, 5)], [(0.5, 6.7), (0.5, 6.8)]]),
    "t": (2.9, [[(1.1, 6.4), (1.1, 0.9), (1.5, 0.2), (2.3, 0.0), (2.9, 0.1)], [(0, 5), (2.8, 5)]]),
    "U": (5.0, [[(0, 7), (0, 2.4)] + arc(2.5, 2.4, 2.5, 2.4, 180, 360, 18) + [(5, 7)]]),
    "s": (3.8, [arc(1.9, 3.75, 1.8, 1.25, 20, 270, 16) + arc(1.9, 1.25, 1.85, 1.25, 90, -160, 16)]),
    "n": (4.2, [[(0, 0), (0, 5)], arc(2.1, 2.9, 2.1, 2.1, 180, 0, 14) + [(4.2, 0)]]),
    "m": (6.6, [[(0, 0), (0, 5)], arc(1.65, 3.3, 1.65, 1.7, 180, 0, 10) + [(3.3, 0)],
                arc(4.95, 3.3, 1.65, 1.7, 180, 0, 10) + [(6.6, 0)]]),
    "P": (4.5, [[(0, 0), (0, 7), (2.6, 7)] + arc(2.6, 5.1, 1.9, 1.9, 90, -90, 14) + [(0, 3.2)]]),
    "w": (6.4, [[(0, 5), (1.6, 0), (3.2, 4.2), (4.8, 0), (6.4, 5)]]),
    "d": (4.4, [arc(2.1, 2.5, 2.1, 2.5, 0, 360, 36), [(4.3, 0), (4.3, 7.3)]]),
    "M": (6.0, [[(0, 0), (0, 7), (3, 2.2), (6, 7), (6, 0)]]),
    "f": (3.0, [[(0.9, 0), (0.9, 5.7)] + arc(2.4, 5.7, 1.5, 1.5, 180, 60, 10), [(0, 5), (2.8, 5)]]),
    "F": (4.2, [[(4.2, 7), (0, 7), (0, 0)], [(0, 3.7), (3.5, 3.7)]]),
    "I": (1.0, [[(0.5, 0), (0.5, 7)]]),
    "S": (4.6, [arc(2.3, 5.25, 2.2, 1.75, 25, 270, 18) + arc(2.3, 1.75, 2.3, 1.75, 90, -155, 18)]),
    "c": (4.0, [arc(2.2, 2.5, 2.1, 2.5, 40, 320, 28)]),
    "h": (4.2, [[(0, 0), (0, 7.3)], arc(2.1, 2.9, 2.1, 2.1, 180, 0, 14) + [(4.2, 0)]]),
    "?": (3.8, [arc(1.9, 5.2, 1.9, 1.8, 160, -60, 14) + [(1.9, 2.2)], [(1.9, 0.1), (1.9, 0.2)]]),
}
SPACING = 1.5


def text_width(text, size):
    s = size / 7.0
    return sum(GLYPHS[c][0] + SPACING for c in text) * s - SPACING * s


def text_shape(text, x, baseline, size, weight):
    """The strokes of text, capitals size pixels high, starting at x on baseline (pixels)."""
    s = size / 7.0
    lines = []
    pen = x
    for c in text:
        adv, glyph = GLYPHS[c]
        for stroke in glyph:
            lines.append([(pen + gx * s, baseline - gy * s) for gx, gy in stroke])
        pen += (adv + SPACING) * s
    return strokes(lines, weight), (x - weight - 2, baseline - size * 1.1 - weight - 2,
                                    pen + weight + 2, baseline + size * 0.35 + weight + 2)


def draw_text(cv, text, x, baseline, size, weight, colour, shadow=None):
    shape, box = text_shape(text, x, baseline, size, weight)
    if shadow:
        offset, shade, opacity = shadow
        moved = lambda px, py: shape(px - offset, py - offset)
        cv.paint(moved, shade, (box[0], box[1], box[2] + offset + 2, box[3] + offset + 2),
                 opacity, soft=1.6)
    cv.paint(shape, colour, box)


# --- pictograms -----------------------------------------------------------------------------
# Each pictogram draws into a square of side n at (ox, oy); coordinates below are in a 0..16
# grid so one drawing serves both the 16-pixel icons and the toolbar.

INK = (38, 52, 70)


def layer(cv, ox, oy, n, sdf, paint, opacity=1.0):
    s = n / 16.0
    f = lambda x, y: sdf((x - ox) / s, (y - oy) / s) * s
    p = paint if not callable(paint) else (lambda x, y: paint((x - ox) / s, (y - oy) / s))
    cv.paint(f, p, (ox - 1, oy - 1, ox + n + 1, oy + n + 1), opacity)


def outlined(cv, ox, oy, n, sdf, paint, line=0.9, ink=INK):
    """A filled shape with a dark rim: the rim is the shape grown by line."""
    layer(cv, ox, oy, n, lambda x, y: sdf(x, y) - line, ink)
    layer(cv, ox, oy, n, sdf, paint)


def g16(top, bottom, y0=0, y1=16):
    return vgrad(y0, y1, top, bottom)


def sheet(x0, y0, x1, y1, fold):
    return polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])


def draw_sheet(cv, ox, oy, n, x0=2.6, y0=1.2, x1=12.6, y1=14.8, fold=3.6):
    outlined(cv, ox, oy, n, sheet(x0, y0, x1, y1, fold), g16((255, 255, 255), (214, 226, 236)))
    layer(cv, ox, oy, n, polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]),
          (180, 196, 212))
    layer(cv, ox, oy, n, polyline([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)],
                                  0.35), INK)


def draw_plus(cv, ox, oy, n, cx, cy, r=3.2, colour=(46, 160, 67)):
    plus = union(polyline([(cx - r, cy), (cx + r, cy)], 1.25), polyline([(cx, cy - r), (cx, cy + r)], 1.25))
    layer(cv, ox, oy, n, lambda x, y: plus(x, y) - 0.8, (255, 255, 255))
    layer(cv, ox, oy, n, plus, colour)


def pict_new(cv, ox, oy, n):
    draw_sheet(cv, ox, oy, n)
    for i, yy in enumerate((7.0, 9.4, 11.8)):
        layer(cv, ox, oy, n, polyline([(4.8, yy), (10.4 - (i == 2) * 2.5, yy)], 0.45), (150, 170, 190))
    star = polygon([(12.3 + 3.6 * math.cos(math.radians(a * 36 - 90)) * (1 if a % 2 == 0 else 0.45),
                     4.0 + 3.6 * math.sin(math.radians(a * 36 - 90)) * (1 if a % 2 == 0 else 0.45))
                    for a in range(10)])
    layer(cv, ox, oy, n, lambda x, y: star(x, y) - 0.7, (150, 96, 0))
    layer(cv, ox, oy, n, star, g16((255, 236, 120), (246, 176, 30), 0.5, 7.5))


def pict_open(cv, ox, oy, n):
    back = polygon([(1.0, 3.0), (5.6, 3.0), (7.0, 4.6), (14.4, 4.6), (14.4, 13.8), (1.0, 13.8)])
    outlined(cv, ox, oy, n, back, g16((224, 172, 60), (188, 128, 30)))
    layer(cv, ox, oy, n, rbox(3.2, 6.2, 12.8, 12.0, 0.3), (250, 250, 246))
    front = polygon([(3.4, 7.6), (15.6, 7.6), (13.6, 13.8), (1.0, 13.8)])
    outlined(cv, ox, oy, n, front, g16((255, 222, 120), (240, 178, 54), 7.6, 13.8), line=0.8)


def pict_save(cv, ox, oy, n):
    body = rbox(1.6, 1.6, 14.4, 14.4, 1.4)
    outlined(cv, ox, oy, n, body, g16((82, 132, 196), (38, 84, 150)))
    layer(cv, ox, oy, n, rbox(4.0, 1.6, 11.6, 6.2, 0.4), g16((236, 240, 246), (196, 206, 220)))
    layer(cv, ox, oy, n, rbox(8.8, 2.4, 10.4, 5.4, 0.2), (60, 90, 130))
    layer(cv, ox, oy, n, rbox(3.6, 8.6, 12.4, 14.4, 0.6), (246, 248, 250))
    for yy in (10.6, 12.4):
        layer(cv, ox, oy, n, polyline([(5.2, yy), (10.8, yy)], 0.35), (150, 170, 190))


def pict_user(cv, ox, oy, n):
    shoulders = inter(circle(8, 17.5, 7.4), lambda x, y: y - 14.6)
    outlined(cv, ox, oy, n, shoulders, g16((96, 150, 220), (46, 96, 170), 9, 15))
    outlined(cv, ox, oy, n, circle(8, 6.0, 3.6), g16((255, 226, 196), (234, 182, 140), 2.4, 9.6))
    layer(cv, ox, oy, n, inter(circle(8, 5.6, 3.7), lambda x, y: y - 4.2 - 0.08 * (x - 8) ** 2),
          (112, 72, 40))


def curved_arrow(cv, ox, oy, n, mirror, colour):
    """A U-turn arrow: the head points left (undo) or, mirrored, right (redo)."""
    m = (lambda x: 16 - x) if mirror else (lambda x: x)
    bend = [(m(6.0), 4.6), (m(9.2), 4.6)] + [
        (m(9.2 + 4.4 * math.sin(math.radians(a))), 9.0 - 4.4 * math.cos(math.radians(a)))
        for a in range(0, 181, 15)] + [(m(5.4), 13.4)]
    head = polygon([(m(1.2), 4.6), (m(6.6), 0.6), (m(6.6), 8.6)])
    shape = union(polyline(bend, 1.3), head)
    layer(cv, ox, oy, n, lambda x, y: shape(x, y) - 0.8, INK)
    layer(cv, ox, oy, n, shape, colour)


def pict_undo(cv, ox, oy, n):
    curved_arrow(cv, ox, oy, n, False, g16((120, 190, 255), (30, 110, 200)))


def pict_redo(cv, ox, oy, n):
    curved_arrow(cv, ox, oy, n, True, g16((120, 220, 140), (30, 150, 70)))


def pict_copy(cv, ox, oy, n):
    draw_sheet(cv, ox, oy, n, 1.0, 0.8, 9.8, 11.2, 2.8)
    draw_sheet(cv, ox, oy, n, 6.2, 4.8, 15.0, 15.2, 2.8)
    for yy in (9.0, 11.0, 13.0):
        layer(cv, ox, oy, n, polyline([(8.0, yy), (12.8, yy)], 0.4), (150, 170, 190))


def pict_insert(cv, ox, oy, n):
    draw_sheet(cv, ox, oy, n, 1.2, 1.0, 11.2, 14.8, 3.2)
    for yy in (6.0, 8.4):
        layer(cv, ox, oy, n, polyline([(3.4, yy), (8.6, yy)], 0.45), (150, 170, 190))
    draw_plus(cv, ox, oy, n, 11.4, 11.4, 3.4)


def pict_edit(cv, ox, oy, n):
    d = (1 / math.sqrt(2), -1 / math.sqrt(2))  # along the pencil, tip at the bottom left
    p = lambda t, s: (2.0 + d[0] * t + d[1] * s, 14.0 + d[1] * t - d[0] * s)
    body = polygon([p(4.2, -2.0), p(14.6, -2.0), p(14.6, 2.0), p(4.2, 2.0)])
    tip = polygon([p(0, 0), p(4.2, -2.0), p(4.2, 2.0)])
    cap = polygon([p(14.6, -2.0), p(16.4, -2.0), p(16.4, 2.0), p(14.6, 2.0)])
    outline = union(body, tip, cap)
    layer(cv, ox, oy, n, lambda x, y: outline(x, y) - 0.8, INK)
    layer(cv, ox, oy, n, body, lambda x, y: mix((255, 214, 90), (224, 150, 20), clamp((x - y + 4) / 8)))
    layer(cv, ox, oy, n, tip, (242, 214, 170))
    layer(cv, ox, oy, n, polygon([p(0, 0), p(1.6, -0.8), p(1.6, 0.8)]), (50, 50, 60))
    layer(cv, ox, oy, n, cap, (232, 112, 120))


def pict_delete(cv, ox, oy, n):
    cross = union(polyline([(3.6, 3.6), (12.4, 12.4)], 1.9), polyline([(12.4, 3.6), (3.6, 12.4)], 1.9))
    layer(cv, ox, oy, n, lambda x, y: cross(x, y) - 0.8, (120, 20, 20))
    layer(cv, ox, oy, n, cross, g16((255, 110, 100), (200, 30, 30), 3, 13))


def pict_trash(cv, ox, oy, n):
    can = polygon([(3.2, 4.8), (12.8, 4.8), (11.8, 15.0), (4.2, 15.0)])
    outlined(cv, ox, oy, n, can, lambda x, y: mix((200, 210, 222), (130, 146, 166), clamp(x / 16)))
    for xx in (6.2, 8.0, 9.8):
        layer(cv, ox, oy, n, polyline([(xx, 6.8), (xx, 13.2)], 0.45), (90, 104, 124))
    outlined(cv, ox, oy, n, rbox(2.0, 2.6, 14.0, 4.4, 0.6), (170, 182, 198), line=0.7)
    outlined(cv, ox, oy, n, rbox(6.2, 1.0, 9.8, 2.8, 0.6), (170, 182, 198), line=0.6)
    cross = union(polyline([(10.0, 9.0), (14.6, 13.6)], 1.0), polyline([(14.6, 9.0), (10.0, 13.6)], 1.0))
    layer(cv, ox, oy, n, lambda x, y: cross(x, y) - 0.7, (255, 255, 255))
    layer(cv, ox, oy, n, cross, (214, 40, 36))


def pict_options(cv, ox, oy, n):
    def gear(x, y):
        a = math.atan2(y - 8, x - 8)
        r = math.hypot(x - 8, y - 8)
        tooth = 1.3 * clamp(math.cos(8 * a) * 2.2 + 0.3, -1, 1)
        return r - (5.6 + tooth)

    outlined(cv, ox, oy, n, gear, g16((200, 210, 224), (120, 136, 160)), line=0.8)
    layer(cv, ox, oy, n, circle(8, 8, 2.6), INK)
    layer(cv, ox, oy, n, circle(8, 8, 1.7), (240, 244, 248))


def pict_help(cv, ox, oy, n):
    outlined(cv, ox, oy, n, circle(8, 8, 7.0), g16((110, 170, 240), (30, 90, 190)), line=0.8)
    shape, _ = text_shape("?", 0, 0, 1, 0.1)
    s = 9.6 / 7.0
    mark = polyline([(8 + (x - 1.9) * s, 12.6 - y * s) for x, y in
                     arc(1.9, 5.2, 1.9, 1.8, 160, -60, 14) + [(1.9, 2.2)]], 1.05)
    dot = circle(8, 12.9, 1.05)
    layer(cv, ox, oy, n, union(mark, dot), (255, 255, 255))


def pict_mintor(cv, ox, oy, n):
    back = rbox(6.2, 1.2, 15.0, 10.0, 1.8)
    front = rbox(1.0, 6.0, 10.4, 15.4, 2.0)
    outlined(cv, ox, oy, n, back, g16((255, 190, 120), (226, 110, 40), 1, 10))
    for cx, cy in ((8.6, 3.6), (12.6, 7.6)):
        layer(cv, ox, oy, n, circle(cx, cy, 0.9), (120, 40, 10))
    outlined(cv, ox, oy, n, front, g16((255, 255, 255), (210, 222, 236), 6, 15.4))
    for cx, cy in ((3.6, 8.6), (5.7, 10.7), (7.8, 12.8)):
        layer(cv, ox, oy, n, circle(cx, cy, 1.05), (200, 30, 40))


def leaf_pict(fill_top, fill_bottom, vein):
    def draw(cv, ox, oy, n):
        # Two arcs meeting at the stalk (bottom left) and the tip (top right).
        a, b = (2.6, 13.4), (14.2, 1.8)
        mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        nx, ny = (b[1] - a[1]), -(b[0] - a[0])
        ln = math.hypot(nx, ny)
        nx, ny = nx / ln, ny / ln
        half = math.hypot(b[0] - a[0], b[1] - a[1]) / 2
        bulge = 3.6
        r = (half * half + bulge * bulge) / (2 * bulge)
        c1 = circle(mx + nx * (r - bulge), my + ny * (r - bulge), r)
        c2 = circle(mx - nx * (r - bulge), my - ny * (r - bulge), r)
        leaf = inter(c1, c2)
        outlined(cv, ox, oy, n, leaf, lambda x, y: mix(fill_top, fill_bottom, clamp((x - y + 12) / 24)), 0.85)
        layer(cv, ox, oy, n, polyline([(3.6, 12.4), (12.8, 3.2)], 0.4), vein)
        layer(cv, ox, oy, n, polyline([(0.8, 15.2), (3.4, 12.6)], 0.75), INK)
    return draw


def pict_find(cv, ox, oy, n):
    layer(cv, ox, oy, n, polyline([(10.2, 10.2), (14.4, 14.4)], 2.1), INK)
    layer(cv, ox, oy, n, polyline([(10.6, 10.6), (14.0, 14.0)], 1.2), (150, 96, 40))
    layer(cv, ox, oy, n, circle(6.6, 6.6, 5.8), INK)
    layer(cv, ox, oy, n, circle(6.6, 6.6, 4.6), g16((220, 240, 255), (150, 196, 232), 2, 11))
    layer(cv, ox, oy, n, ring(6.0, 6.0, 2.6, 0.5), (255, 255, 255), 0.7)


ICONS = {
    "WhiteLeaf": leaf_pict((255, 255, 255), (206, 216, 226), (160, 176, 190)),
    "RedLeaf": leaf_pict((255, 120, 100), (200, 30, 30), (255, 200, 190)),
    "YellowLeaf": leaf_pict((255, 240, 120), (232, 180, 20), (255, 250, 210)),
    "GreenLeaf": leaf_pict((150, 226, 110), (40, 150, 50), (214, 250, 200)),
    "Mintor": pict_mintor,
    "New": pict_new,
    "Open": pict_open,
    "Save": pict_save,
    "User": pict_user,
    "Undo": pict_undo,
    "Redo": pict_redo,
    "Copy": pict_copy,
    "Insert": pict_insert,
    "Edit": pict_edit,
    "Delete": pict_delete,
    "Options": pict_options,
    "Help": pict_help,
    "Empty": None,
}

# --- the window picture ---------------------------------------------------------------------

BODY = rbox(22, 26, 770, 580, 30)
TITLE_TAB = rbox(470, 6, 662, 60, 16)
SYS_TAB = rbox(726, 472, 786, 558, 16)
OUTLINE = union(BODY, TITLE_TAB, SYS_TAB)

STEEL_TOP, STEEL_BOTTOM = (58, 98, 132), (28, 58, 88)
PAPER_TOP, PAPER_BOTTOM = (226, 235, 240), (196, 212, 222)


def shadow(cv, sdf, box, offset=3, blur=5.0, opacity=0.35):
    moved = lambda x, y: sdf(x - offset, y - offset)
    cv.paint(moved, (20, 34, 48), (box[0] - blur, box[1] - blur, box[2] + offset + blur * 2,
                                   box[3] + offset + blur * 2), opacity, soft=blur)


def panel(cv, x0, y0, x1, y1, title=None):
    shape = rbox(x0, y0, x1, y1, 10)
    shadow(cv, shape, (x0, y0, x1, y1), 2, 4.0, 0.28)
    cv.paint(lambda x, y: shape(x, y) - 1, (150, 172, 188), (x0 - 2, y0 - 2, x1 + 2, y1 + 2))
    cv.paint(shape, vgrad(y0, y1, (246, 250, 252), (222, 232, 238)), (x0, y0, x1, y1))
    if title:
        band = inter(shape, lambda x, y: y - (y0 + 24))
        cv.paint(band, vgrad(y0, y0 + 24, (96, 140, 170), (64, 104, 136)), (x0, y0, x1, y0 + 25))
        draw_text(cv, title, x0 + 12, y0 + 17, 9.5, 0.85, (255, 255, 255), (1, (10, 30, 50), 0.5))


def inset_box(cv, rect, colour, grow=3, radius=4):
    x, y, w, h = rect
    outer = rbox(x - grow, y - grow, x + w + grow, y + h + grow, radius)
    cv.paint(lambda px, py: outer(px, py) - 1, (108, 132, 150), (x - grow - 2, y - grow - 2, x + w + grow + 2, y + h + grow + 2))
    cv.paint(outer, vgrad(y - grow, y + h + grow, mix(colour, (60, 80, 100), 0.35), colour),
             (x - grow, y - grow, x + w + grow, y + h + grow))
    cv.paint(rbox(x, y, x + w, y + h, 1), colour, (x, y, x + w, y + h))


def button_face(cv, rect, top, bottom, radius=9, rim=(30, 52, 74)):
    x, y, w, h = rect
    shape = rbox(x, y, x + w, y + h, radius)
    shadow(cv, shape, (x, y, x + w, y + h), 2, 3.0, 0.45)
    cv.paint(lambda px, py: shape(px, py) - 1, rim, (x - 2, y - 2, x + w + 2, y + h + 2))
    cv.paint(shape, vgrad(y, y + h, top, bottom), (x, y, x + w, y + h))
    gloss = inter(shape, rbox(x + 3, y + 2, x + w - 3, y + h * 0.48, radius - 3))
    cv.paint(gloss, (255, 255, 255), (x, y, x + w, y + h / 2 + 1), 0.35)


def draw_skin():
    cv = Canvas(WIDTH, HEIGHT, TRANSPARENT)
    everywhere = (0, 0, WIDTH, HEIGHT)

    # The face: steel header, paper body below it.
    cv.paint(OUTLINE, vgrad(6, 110, STEEL_TOP, STEEL_BOTTOM), everywhere, soft=0.01)
    paper = inter(BODY, lambda x, y: 104 - y)
    cv.paint(paper, vgrad(104, 580, PAPER_TOP, PAPER_BOTTOM), (22, 100, 772, 582))
    # A faint diagonal sheen across the header.
    cv.paint(inter(OUTLINE, lambda x, y: y - 104, lambda x, y: (x * 0.35 + y) - 300),
             (255, 255, 255), (0, 0, WIDTH, 110), 0.06)
    cv.paint(inter(OUTLINE, lambda x, y: abs(y - 103.5) - 1.5), (18, 38, 58), (0, 100, WIDTH, 108))
    cv.paint(inter(OUTLINE, lambda x, y: abs(y - 106) - 1), (250, 252, 255), (0, 103, WIDTH, 109), 0.6)

    # Title on its tab.
    title_size = 25
    tw = text_width("Korvale", title_size)
    tx = 566 - tw / 2 + 16
    shield = polygon([(tx - 30, 18), (tx - 12, 13), (tx + 6 - 12, 18), (tx - 6, 32), (tx - 21, 44), (tx - 36, 32)])
    cv.paint(lambda x, y: shield(x, y) - 1.3, (16, 30, 46), (tx - 40, 10, tx, 48))
    cv.paint(shield, vgrad(13, 44, (255, 226, 120), (212, 150, 30)), (tx - 40, 10, tx, 48))
    key_hole = union(circle(tx - 21, 25, 3.2), polygon([(tx - 23, 26), (tx - 19, 26), (tx - 18, 35), (tx - 24, 35)]))
    cv.paint(key_hole, (84, 54, 10), (tx - 30, 18, tx - 10, 38))
    draw_text(cv, "Korvale", tx, 42, title_size, 2.2, (255, 255, 255), (2, (6, 16, 28), 0.6))

    # Toolbar: the six document and item buttons, with a groove between the two groups.
    for name, pict in (("New", pict_new), ("Open", pict_open), ("Save", pict_save),
                       ("Add", pict_insert), ("Edit", pict_edit), ("Del", pict_trash)):
        x, y, w, h = HOTSPOTS[name]
        button_face(cv, HOTSPOTS[name], (246, 250, 253), (184, 204, 220))
        pict(cv, x + (w - 28) // 2, y + (h - 28) // 2, 28)
    cv.paint(polyline([(255, 50), (255, 84)], 0.6), (16, 34, 52), (250, 46, 260, 90))
    cv.paint(polyline([(256.5, 50), (256.5, 84)], 0.5), (120, 160, 190), (250, 46, 260, 90))

    # Window buttons.
    x, y, w, h = HOTSPOTS["Min"]
    button_face(cv, (x + 2, y + 1, w - 4, h - 2), (236, 244, 250), (170, 192, 210), 8)
    cv.paint(polyline([(x + 11, y + 19), (x + w - 11, y + 19)], 1.6), (30, 52, 74), (x, y, x + w, y + h))
    x, y, w, h = HOTSPOTS["Close"]
    button_face(cv, (x + 1, y, w - 2, h), (255, 140, 120), (196, 40, 30), 8, (90, 18, 12))
    cross = union(polyline([(x + 11, y + 8), (x + w - 11, y + h - 8)], 1.5),
                  polyline([(x + w - 11, y + 8), (x + 11, y + h - 8)], 1.5))
    cv.paint(cross, (255, 255, 255), (x, y, x + w, y + h))

    # Search panel: the Find button and the search field.
    panel(cv, 50, 112, 278, 212, "Search")
    x, y, w, h = HOTSPOTS["Find"]
    button_face(cv, HOTSPOTS["Find"], (120, 180, 228), (44, 104, 170), 8, (20, 44, 74))
    pict_find(cv, x + 7, y + 4, 15)
    draw_text(cv, "Find", x + 28, y + 16, 9.5, 0.85, (255, 255, 255), (1, (10, 30, 60), 0.5))
    rect, colour, _ = FIELDS["Find"]
    inset_box(cv, rect, colour)
    pict_find(cv, 72, 178, 20)

    # Item panel: the four item fields with their labels.
    panel(cv, 50, 270, 278, 508, "Item")
    for key in ("Title", "Name", "Pass", "Date"):
        rect, colour, label = FIELDS[key]
        x, y, w, h = rect
        inset_box(cv, rect, colour)
        draw_text(cv, label, 166 - text_width(label, 9.5) - 4, y + 12, 9.5, 0.8, (34, 52, 72))
        cv.paint(polyline([(64, y + h + 14), (264, y + h + 14)], 0.5), (190, 206, 218), (60, y + h + 10, 270, y + h + 18))

    # The item tree.
    panel(cv, 288, 172, 602, 498, "Items")
    x, y, w, h = TREE
    inset_box(cv, TREE, TREE_COLOR, 3, 3)

    # Right column: a large faint emblem, and the system menu tab.
    emblem = polygon([(686, 180), (742, 196), (736, 290), (686, 340), (636, 290), (630, 196)])
    cv.paint(lambda px, py: emblem(px, py) - 2, (150, 172, 188), (620, 170, 752, 350), 0.6)
    cv.paint(emblem, vgrad(180, 340, (214, 226, 234), (188, 204, 216)), (620, 170, 752, 350))
    hole = union(circle(686, 240, 14), polygon([(678, 246), (694, 246), (698, 290), (674, 290)]))
    cv.paint(hole, (150, 172, 188), (660, 220, 712, 294), 0.8)

    # Status strip along the bottom edge.
    strip = union(inter(BODY, lambda x, y: 548 - y), inter(SYS_TAB, lambda x, y: 720 - x))
    cv.paint(strip, vgrad(472, 580, (70, 110, 142), (34, 66, 96)), (22, 470, 790, 582))
    edge = union(inter(BODY, lambda x, y: abs(y - 548) - 0.6, lambda x, y: x - 727),
                 inter(SYS_TAB, lambda x, y: abs(x - 727.5) - 0.6, lambda x, y: y - 548))
    cv.paint(edge, (18, 38, 58), (22, 470, 790, 550))
    draw_text(cv, "Korvale", 48, 570, 9.5, 0.85, (214, 230, 242))

    x, y, w, h = HOTSPOTS["Sys"]
    button_face(cv, (x, y, w, h), (120, 168, 204), (40, 84, 126), 9, (16, 32, 50))
    for i in range(3):
        yy = y + h / 2 - 8 + i * 8
        cv.paint(polyline([(x + 6, yy), (x + w - 6, yy)], 1.3), (255, 255, 255), (x, yy - 3, x + w, yy + 3))

    # Rim: a dark edge and a light bevel just inside it (the outermost pixels stay opaque).
    cv.paint(lambda x, y: abs(OUTLINE(x, y) + 1.0) - 1.0, (16, 30, 46), everywhere, soft=0.6)
    cv.paint(lambda x, y: abs(OUTLINE(x, y) + 3.0) - 0.6, (255, 255, 255), everywhere, 0.35)

    # The outline stays hard: everything outside it back to the transparent colour.
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if OUTLINE(x + 0.5, y + 0.5) > 0:
                cv.px[y * WIDTH + x] = list(TRANSPARENT)
            elif cv.rgb(x, y) == TRANSPARENT:
                cv.px[y * WIDTH + x] = [129.0, 0.0, 128.0]
    return cv


# --- icons ----------------------------------------------------------------------------------


def draw_icon16(pict):
    """A 16 x 16 action icon on the mask colour; edge pixels are kept when mostly covered."""
    shape_cv = Canvas(16, 16, (0, 0, 0))
    cover = Canvas(16, 16, (0, 0, 0))
    if pict:
        pict(shape_cv, 0, 0, 16)
        white = Canvas(16, 16, (255, 255, 255))
        pict(white, 0, 0, 16)
    out = Canvas(16, 16, ICON_MASK)
    if pict:
        for i in range(256):
            b, w = shape_cv.px[i], white.px[i]
            alpha = 1 - (w[0] - b[0]) / 255.0
            if alpha >= 0.5:
                out.px[i] = [c / alpha for c in b]
                if tuple(int(round(clamp(v, 0, 255))) for v in out.px[i]) == ICON_MASK:
                    out.px[i] = [254.0, 0.0, 255.0]
    del cover
    return out


def draw_app_icon(n, document):
    """The program icon (a shield with a key hole on a steel tile) or the document icon (a page
    carrying the shield), as straight RGBA rows."""
    black = Canvas(n, n, (0, 0, 0))
    white = Canvas(n, n, (255, 255, 255))
    for cv in (black, white):
        s = n / 64.0
        if document:
            page = polygon([(10 * s, 3 * s), (42 * s, 3 * s), (56 * s, 17 * s), (56 * s, 61 * s), (10 * s, 61 * s)])
            cv.paint(lambda x, y: page(x, y) - max(1.0, 1.6 * s), (60, 76, 96))
            cv.paint(page, vgrad(0, n, (255, 255, 255), (218, 228, 236)))
            cv.paint(polygon([(42 * s, 3 * s), (42 * s, 17 * s), (56 * s, 17 * s)]), (176, 192, 208))
            if n >= 32:
                for yy in (24, 30):
                    cv.paint(polyline([(18 * s, yy * s), (40 * s, yy * s)], max(0.5, 1.2 * s)), (160, 178, 196))
            cx, top, w, h = 33 * s, 30 * s, 34 * s, 30 * s
        else:
            tile = rbox(2 * s, 2 * s, 62 * s, 62 * s, 13 * s)
            cv.paint(lambda x, y: tile(x, y) - max(0.8, 1.2 * s), (14, 28, 44))
            cv.paint(tile, vgrad(0, n, (74, 126, 168), (24, 54, 86)))
            cv.paint(inter(tile, rbox(6 * s, 5 * s, 58 * s, 30 * s, 10 * s)), (255, 255, 255), opacity=0.14)
            cx, top, w, h = 32 * s, 9 * s, 42 * s, 47 * s
        shield = polygon([(cx - w / 2, top + h * 0.1), (cx, top), (cx + w / 2, top + h * 0.1),
                          (cx + w * 0.44, top + h * 0.55), (cx, top + h), (cx - w * 0.44, top + h * 0.55)])
        cv.paint(lambda x, y: shield(x, y) - max(0.8, 1.5 * s), (90, 56, 6))
        cv.paint(shield, vgrad(top, top + h, (255, 232, 130), (214, 148, 24)))
        hole = union(circle(cx, top + h * 0.38, w * 0.13),
                     polygon([(cx - w * 0.07, top + h * 0.42), (cx + w * 0.07, top + h * 0.42),
                              (cx + w * 0.11, top + h * 0.74), (cx - w * 0.11, top + h * 0.74)]))
        cv.paint(hole, (70, 42, 6))
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            b, w = black.px[y * n + x], white.px[y * n + x]
            alpha = clamp(1 - (w[0] - b[0]) / 255.0)
            colour = [clamp(c / alpha, 0, 255) if alpha > 0 else 0 for c in b]
            row.append((int(round(colour[0])), int(round(colour[1])), int(round(colour[2])), int(round(alpha * 255))))
        rows.append(row)
    return rows


# --- files ----------------------------------------------------------------------------------


def bmp24(cv):
    stride = (cv.w * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(cv.h - 1, -1, -1):
        row = bytearray()
        for x in range(cv.w):
            r, g, b = cv.rgb(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def ico(images):
    """An icon file of 32-bit images (with their AND masks), one per size."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for rows in images:
        n = len(rows)
        pixels = bytearray()
        for row in reversed(rows):
            for r, g, b, a in row:
                pixels += bytes((b, g, r, a))
        mask_stride = (n + 31) // 32 * 4
        mask = bytearray()
        for row in reversed(rows):
            bits = bytearray(mask_stride)
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        blob = info + bytes(pixels) + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "skins", "art")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "skin.bmp"), bmp24(draw_skin()))
    for name, pict in ICONS.items():
        write(os.path.join(out, name.lower() + ".bmp"), bmp24(draw_icon16(pict)))
    for name, document in (("mainicon", False), ("kvldoc", True)):
        write(os.path.join(out, name + ".ico"), ico([draw_app_icon(n, document) for n in (16, 32, 48, 64)]))


if __name__ == "__main__":
    main()
