#!/usr/bin/env python3
"""Draws the skins shipped in Korvale's Skins folder beside the base skin: Midnight (dark),
Pocket (compact) and Panorama (large). Each gets its window picture, a few icons of its own, its
skin.ini and its info.txt. Uses the shapes, lettering and pictograms of make_base_skin.py; the
output is the same on every run.

    python3 tools/art/make_more_skins.py [output folder] [skin name ...]
"""

import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("base", os.path.join(HERE, "make_base_skin.py"))
B = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(B)

# Letters the labels below need beyond the base skin's.
B.GLYPHS.update({
    "C": (4.6, [B.arc(3.0, 3.5, 3.0, 3.5, 50, 310, 24)]),
    "N": (4.6, [[(0, 0), (0, 7), (4.6, 0), (4.6, 7)]]),
    "u": (4.2, [[(0, 5)] + B.arc(2.1, 2.1, 2.1, 2.1, 180, 360, 14) + [(4.2, 5)], [(4.2, 5), (4.2, 0)]]),
    "k": (3.8, [[(0, 0), (0, 7.3)], [(3.6, 5), (0, 1.8)], [(1.2, 2.8), (3.8, 0)]]),
    "p": (4.4, [[(0, -2.2), (0, 5)], B.arc(2.2, 2.5, 2.2, 2.5, 0, 360, 36)]),
    "y": (4.4, [[(0, 5), (2.2, 0)], [(4.4, 5), (1.4, -2.2)]]),
    "g": (4.4, [B.arc(2.1, 2.5, 2.1, 2.5, 0, 360, 36), [(4.3, 5), (4.3, -0.8)] + B.arc(2.2, -0.8, 2.1, 1.4, 0, -160, 10)]),
    "b": (4.4, [[(0, 0), (0, 7.3)], B.arc(2.2, 2.5, 2.2, 2.5, 0, 360, 36)]),
    "O": (5.4, [B.arc(2.7, 3.5, 2.7, 3.5, 0, 360, 40)]),
    "D": (4.8, [[(0, 0), (0, 7), (2.0, 7)] + B.arc(2.0, 3.5, 2.8, 3.5, 90, -90, 18) + [(0, 0)]]),
    "A": (5.0, [[(0, 0), (2.5, 7), (5, 0)], [(0.9, 2.5), (4.1, 2.5)]]),
    "R": (4.6, [[(0, 0), (0, 7), (2.6, 7)] + B.arc(2.6, 5.1, 1.9, 1.9, 90, -90, 14) + [(0, 3.2)], [(2.0, 3.2), (4.6, 0)]]),
    "3": (4.0, [B.arc(2.0, 5.3, 1.9, 1.7, 150, -90, 12) + B.arc(2.0, 1.8, 2.0, 1.8, 90, -150, 12)]),
    ".": (1.0, [[(0.5, 0.1), (0.5, 0.2)]]),
    "0": (4.0, [B.arc(2.0, 3.5, 2.0, 3.5, 0, 360, 30)]),
})

ICON_MASK = B.ICON_MASK


# --- pictograms the base skin has no picture for ---------------------------------------------


def pict_report(cv, ox, oy, n, colours=((220, 60, 50), (240, 190, 40), (60, 170, 80))):
    for i, (h, c) in enumerate(zip((6, 10, 13), colours)):
        x = 2.0 + i * 4.4
        B.outlined(cv, ox, oy, n, B.rbox(x, 15 - h, x + 3.2, 15, 0.4), c, 0.7)


def pict_skin(cv, ox, oy, n, ink=B.INK):
    pal = B.minus(B.circle(8, 8, 7), B.circle(11.5, 11.5, 2.4))
    B.outlined(cv, ox, oy, n, pal, (236, 214, 170), 0.8, ink)
    for (cx, cy), c in zip(((5, 5.5), (9, 4), (4.5, 10)), ((220, 50, 50), (50, 120, 220), (60, 170, 80))):
        B.layer(cv, ox, oy, n, B.circle(cx, cy, 1.6), c)


def pict_globe(cv, ox, oy, n, ink=B.INK, fill=(60, 150, 220)):
    B.outlined(cv, ox, oy, n, B.circle(8, 8, 6.8), fill, 0.8, ink)
    lines = B.union(B.ring(8, 8, 3.0, 0.35), B.polyline([(1.5, 8), (14.5, 8)], 0.35),
                    B.polyline([(8, 1.4), (8, 14.6)], 0.35))
    B.layer(cv, ox, oy, n, B.inter(lines, B.circle(8, 8, 6.6)), (230, 245, 255))


def pict_mail(cv, ox, oy, n, ink=B.INK, fill=(250, 246, 232)):
    B.outlined(cv, ox, oy, n, B.rbox(1.2, 3.4, 14.8, 12.8, 0.8), fill, 0.8, ink)
    B.layer(cv, ox, oy, n, B.polyline([(1.8, 4.0), (8, 9.0), (14.2, 4.0)], 0.5), ink)


def pict_about(cv, ox, oy, n, ink=B.INK, fill=(80, 140, 220)):
    B.outlined(cv, ox, oy, n, B.circle(8, 8, 6.8), fill, 0.8, ink)
    B.layer(cv, ox, oy, n, B.union(B.polyline([(8, 7), (8, 12)], 1.0), B.circle(8, 4.4, 1.1)),
            (255, 255, 255))


def pict_power(cv, ox, oy, n, colour=(210, 60, 50)):
    ring = B.minus(B.ring(8, 8.6, 5.2, 1.0), B.polygon([(8, 8.6), (4.4, 0), (11.6, 0)]))
    B.layer(cv, ox, oy, n, B.union(ring, B.polyline([(8, 1.8), (8, 8)], 1.0)), colour)


def pict_letters(text, colour):
    def draw(cv, ox, oy, n):
        size = n * 0.5
        w = B.text_width(text, size)
        shape, box = B.text_shape(text, ox + (n - w) / 2, oy + n * 0.72, size, max(0.6, n / 18))
        cv.paint(shape, colour, box)
    return draw


# --- shared drawing --------------------------------------------------------------------------


def field_box(cv, rect, colour, rim, grow=2, radius=3):
    x, y, w, h = rect
    outer = B.rbox(x - grow, y - grow, x + w + grow, y + h + grow, radius)
    cv.paint(lambda px, py: outer(px, py) - 1, rim, (x - grow - 2, y - grow - 2, x + w + grow + 2, y + h + grow + 2))
    cv.paint(outer, colour, (x - grow, y - grow, x + w + grow, y + h + grow))


def face(cv, rect, top, bottom, rim, radius, pict=None, pict_size=None, gloss=0.3):
    x, y, w, h = rect
    shape = B.rbox(x, y, x + w, y + h, radius)
    cv.paint(lambda px, py: shape(px, py) - 1, rim, (x - 2, y - 2, x + w + 2, y + h + 2))
    cv.paint(shape, B.vgrad(y, y + h, top, bottom), (x, y, x + w, y + h))
    if gloss:
        cv.paint(B.inter(shape, lambda px, py: py - (y + h * 0.45)), (255, 255, 255), (x, y, x + w, y + h / 2 + 1), gloss)
    if pict:
        s = pict_size or int(min(w, h) * 0.7)
        pict(cv, x + (w - s) // 2, y + (h - s) // 2, s)


def label(cv, text, x, baseline, size, colour, weight=None, right=False):
    if right:
        x -= B.text_width(text, size)
    B.draw_text(cv, text, x, baseline, size, weight or max(0.7, size / 11), colour)


def harden(cv, outline, transparent, replacement):
    """Everything outside the outline back to the transparent colour; inside, no pixel may
    happen to be that colour."""
    for y in range(cv.h):
        for x in range(cv.w):
            if outline is not None and outline(x + 0.5, y + 0.5) > 0:
                cv.px[y * cv.w + x] = list(transparent)
            elif cv.rgb(x, y) == transparent:
                cv.px[y * cv.w + x] = list(replacement)


def ini_text(sections):
    lines = []
    for name, keys in sections:
        lines.append("[%s]" % name)
        for k, v in keys:
            if isinstance(v, tuple):
                v = ",".join(str(n) for n in v)
            lines.append("%s=%s" % (k, v))
        lines.append("")
    return "\r\n".join(lines)


# --- Midnight: the dark one ------------------------------------------------------------------

MID_W, MID_H = 720, 520
MID_TRANS = (0, 255, 0)
MID = {
    "Min": (600, 22, 30, 22), "Close": (640, 22, 30, 22), "Sys": (24, 22, 30, 22),
    "New": (40, 70, 40, 34), "Open": (86, 70, 40, 34), "Save": (132, 70, 40, 34),
    "Saveas": (178, 70, 40, 34), "CloseFile": (224, 70, 40, 34),
    "Undo": (290, 70, 40, 34), "Redo": (336, 70, 40, 34),
    "Add": (402, 70, 40, 34), "Edit": (448, 70, 40, 34), "Del": (494, 70, 40, 34),
    "Report": (560, 70, 40, 34), "Mintor": (606, 70, 40, 34),
    "Find": (620, 128, 56, 20),
    "Option": (40, 456, 40, 30), "Skin": (86, 456, 40, 30), "Help": (132, 456, 40, 30),
    "About": (178, 456, 40, 30), "Quit": (636, 456, 40, 30),
}
MID_TREE = (40, 128, 330, 312)
MID_FIELDS = [("Find", (400, 130, 210, 16), "Search"), ("Title", (400, 190, 276, 16), "Title"),
              ("Name", (400, 238, 276, 16), "User name"), ("Pass", (400, 286, 276, 16), "Password"),
              ("Date", (400, 334, 276, 16), "Modified"), ("Comment", (400, 382, 276, 58), "Comment")]
MID_FIELD_BG, MID_TREE_BG = (26, 34, 48), (18, 24, 34)
CYAN, MAGENTA = (0, 220, 255), (255, 70, 200)


def mid_outline():
    c = 26
    return B.polygon([(c, 6), (MID_W - c, 6), (MID_W - 6, c), (MID_W - 6, MID_H - c), (MID_W - c, MID_H - 6),
                      (MID_W // 2 + 60, MID_H - 6), (MID_W // 2 + 40, MID_H - 20), (MID_W // 2 - 40, MID_H - 20),
                      (MID_W // 2 - 60, MID_H - 6), (c, MID_H - 6), (6, MID_H - c), (6, c)])


MID_PICTS = {
    "New": B.pict_new, "Open": B.pict_open, "Save": B.pict_save, "Saveas": pict_letters("As", CYAN),
    "CloseFile": pict_letters("Off", CYAN), "Undo": B.pict_undo,
    "Redo": B.pict_redo, "Add": B.pict_insert, "Edit": B.pict_edit, "Del": B.pict_delete,
    "Report": pict_report, "Mintor": B.pict_mintor, "Option": B.pict_options, "Skin": pict_skin,
    "Help": B.pict_help, "About": pict_about, "Quit": pict_power,
}


def draw_midnight():
    cv = B.Canvas(MID_W, MID_H, MID_TRANS)
    outline = mid_outline()
    everywhere = (0, 0, MID_W, MID_H)
    cv.paint(outline, B.vgrad(0, MID_H, (34, 38, 52), (12, 14, 22)), everywhere, soft=0.01)
    # Fine horizontal scan lines over the face.
    cv.paint(B.inter(outline, lambda x, y: abs((y % 4) - 1.5) - 0.5), (255, 255, 255), everywhere, 0.025)
    # Neon rim.
    cv.paint(lambda x, y: abs(outline(x, y) + 3) - 1.2, CYAN, everywhere, 0.9)
    cv.paint(lambda x, y: abs(outline(x, y) + 3) - 4, CYAN, everywhere, 0.12, soft=4)
    # Title bar.
    label(cv, "Korvale", MID_W / 2 - B.text_width("Korvale", 20) / 2, 44, 20, CYAN, 1.6)
    cv.paint(B.polyline([(70, 56), (280, 56)], 0.6), MAGENTA, (60, 50, 290, 62))
    cv.paint(B.polyline([(440, 56), (650, 56)], 0.6), MAGENTA, (430, 50, 660, 62))
    x, y, w, h = MID["Min"]
    face(cv, MID["Min"], (50, 60, 80), (24, 28, 40), CYAN, 5, gloss=0.08)
    cv.paint(B.polyline([(x + 9, y + 15), (x + w - 9, y + 15)], 1.3), CYAN, (x, y, x + w, y + h))
    x, y, w, h = MID["Close"]
    face(cv, MID["Close"], (90, 30, 70), (50, 10, 40), MAGENTA, 5, gloss=0.08)
    cv.paint(B.union(B.polyline([(x + 10, y + 6), (x + w - 10, y + h - 6)], 1.3),
                     B.polyline([(x + w - 10, y + 6), (x + 10, y + h - 6)], 1.3)), (255, 200, 240), (x, y, x + w, y + h))
    x, y, w, h = MID["Sys"]
    face(cv, MID["Sys"], (50, 60, 80), (24, 28, 40), CYAN, 5, gloss=0.08)
    for i in range(3):
        cv.paint(B.polyline([(x + 8, y + 6 + i * 5), (x + w - 8, y + 6 + i * 5)], 0.9), CYAN, (x, y, x + w, y + h))
    # Toolbars.
    for key, pict in MID_PICTS.items():
        rect = MID[key]
        face(cv, rect, (58, 66, 90), (28, 32, 46), (0, 150, 190), 6, pict, 20, gloss=0.1)
    x, y, w, h = MID["Find"]
    face(cv, MID["Find"], (0, 150, 190), (0, 90, 130), CYAN, 6, gloss=0.15)
    label(cv, "Find", x + 14, y + 14, 9, (240, 255, 255))
    # Tree well and fields.
    field_box(cv, MID_TREE, MID_TREE_BG, CYAN, 4, 6)
    label(cv, "Items", 40, 122, 9, MAGENTA)
    for key, rect, text in MID_FIELDS:
        field_box(cv, rect, MID_FIELD_BG, (0, 150, 190), 3, 4)
        if key != "Find":
            label(cv, text, rect[0], rect[1] - 7, 9, MAGENTA)
    harden(cv, outline, MID_TRANS, (1, 254, 1))
    return cv


def midnight():
    buttons = [(k, MID[k]) for k in ("Min", "Close", "Sys", "Find", "New", "Open", "Save", "Saveas",
                                     "CloseFile", "Quit", "Undo", "Redo", "Add", "Edit", "Del",
                                     "Report", "Mintor", "Option", "Skin", "Help", "About")]
    sections = [
        ("General", [("Main", "face.bmp"), ("TransColor", MID_TRANS), ("Skin", "skin16.bmp"),
                     ("Web", "web16.bmp"), ("Mail", "mail16.bmp"), ("About", "about16.bmp"),
                     ("Quit", "quit16.bmp"), ("Report", "report16.bmp")]),
        ("Font", [("Name", "DejaVu Sans Mono"), ("Size", 9), ("Color", CYAN)]),
        ("Passlist", [("FontName", "DejaVu Sans Mono"), ("FontSize", 10), ("FontColor", (200, 255, 220)),
                      ("Position", MID_TREE), ("Color", MID_TREE_BG)]),
        ("Buttons", buttons),
    ] + [(key, [("Position", rect), ("Color", MID_FIELD_BG)]) for key, rect, _ in MID_FIELDS]
    icons = {"skin16.bmp": lambda cv, ox, oy, n: pict_skin(cv, ox, oy, n, CYAN),
             "web16.bmp": lambda cv, ox, oy, n: pict_globe(cv, ox, oy, n, CYAN, (20, 60, 110)),
             "mail16.bmp": lambda cv, ox, oy, n: pict_mail(cv, ox, oy, n, CYAN, (40, 40, 70)),
             "about16.bmp": lambda cv, ox, oy, n: pict_about(cv, ox, oy, n, CYAN, (40, 30, 90)),
             "quit16.bmp": lambda cv, ox, oy, n: pict_power(cv, ox, oy, n, MAGENTA),
             "report16.bmp": pict_report}
    info = ("Midnight\r\n\r\nA dark skin for late hours: charcoal and deep blue with cyan and "
            "magenta light, monospaced letters, every action within reach on two toolbars.\r\n\r\n"
            "Drawn for Korvale 3.0.")
    return {"face.bmp": draw_midnight}, icons, ini_text(sections), info


# --- Pocket: the compact one -----------------------------------------------------------------

POC_W, POC_H = 300, 380
POC = {
    "Min": (244, 6, 22, 18), "Close": (270, 6, 22, 18),
    "New": (8, 32, 28, 24), "Open": (38, 32, 28, 24), "Save": (68, 32, 28, 24),
    "Add": (110, 32, 28, 24), "Edit": (140, 32, 28, 24), "Del": (170, 32, 28, 24),
    "Find": (264, 64, 28, 18),
}
POC_TREE = (10, 90, 280, 158)
POC_FIELDS = [("Find", (10, 65, 248, 15)), ("Title", (74, 262, 214, 14)), ("Name", (74, 284, 214, 14)),
              ("Pass", (74, 306, 214, 14)), ("Date", (74, 328, 214, 14)), ("Comment", (74, 350, 214, 14))]
POC_LABELS = {"Title": "Title", "Name": "User", "Pass": "Password", "Date": "Date", "Comment": "Note"}
POC_BG, POC_TREE_BG = (252, 250, 236), (244, 250, 238)
LEAF = (60, 130, 80)


def draw_pocket():
    # A plain rectangle: no pixel is the transparent colour, so the window keeps its rectangle.
    cv = B.Canvas(POC_W, POC_H, (0, 0, 0))
    everywhere = (0, 0, POC_W, POC_H)
    cv.paint(lambda x, y: -1, B.vgrad(0, POC_H, (236, 242, 222), (214, 226, 196)), everywhere)
    cv.paint(lambda x, y: y - 28, B.vgrad(0, 28, (96, 160, 110), (60, 120, 76)), (0, 0, POC_W, 29))
    frame = lambda x, y: min(x, POC_W - x, y, POC_H - y) - 1.0  # the outermost pixel row
    cv.paint(frame, (40, 80, 50), everywhere)
    label(cv, "Korvale", 10, 21, 12, (255, 255, 240), 1.1)
    x, y, w, h = POC["Min"]
    face(cv, POC["Min"], (130, 190, 140), (80, 140, 96), (30, 70, 40), 3, gloss=0.2)
    cv.paint(B.polyline([(x + 7, y + 12), (x + w - 7, y + 12)], 1.0), (255, 255, 240), (x, y, x + w, y + h))
    x, y, w, h = POC["Close"]
    face(cv, POC["Close"], (230, 120, 90), (190, 70, 50), (100, 30, 20), 3, gloss=0.2)
    cv.paint(B.union(B.polyline([(x + 7, y + 5), (x + w - 7, y + h - 5)], 1.0),
                     B.polyline([(x + w - 7, y + 5), (x + 7, y + h - 5)], 1.0)), (255, 255, 240), (x, y, x + w, y + h))
    for key, pict in (("New", B.pict_new), ("Open", B.pict_open), ("Save", B.pict_save),
                      ("Add", B.pict_insert), ("Edit", B.pict_edit), ("Del", B.pict_delete)):
        face(cv, POC[key], (255, 255, 250), (220, 230, 206), (120, 150, 110), 4, pict, 16, gloss=0)
    x, y, w, h = POC["Find"]
    face(cv, POC["Find"], (120, 180, 130), (70, 130, 86), (30, 70, 40), 4, lambda c, ox, oy, n: B.pict_find(c, ox, oy, n), 14, gloss=0)
    field_box(cv, POC_TREE, POC_TREE_BG, (120, 150, 110), 2, 2)
    for key, rect in POC_FIELDS:
        field_box(cv, rect, POC_BG, (120, 150, 110), 2, 2)
        if key in POC_LABELS:
            label(cv, POC_LABELS[key], 68, rect[1] + 11, 8, LEAF, 0.7, right=True)
    harden(cv, None, (0, 0, 0), (1, 1, 1))
    return cv


def pocket():
    buttons = [(k, POC[k]) for k in ("Min", "Close", "Find", "New", "Open", "Save", "Add", "Edit", "Del")]
    sections = [
        ("General", [("Main", "pocket.bmp")]),
        ("Font", [("Name", "DejaVu Sans Condensed"), ("Size", 8), ("Color", (30, 60, 36))]),
        ("Passlist", [("FontName", "no"), ("FontSize", 8), ("FontColor", "no"), ("Position", POC_TREE),
                      ("Color", POC_TREE_BG)]),
        ("Buttons", buttons),
    ] + [(key, [("Position", rect), ("Color", POC_BG)]) for key, rect in POC_FIELDS]
    info = ("Pocket\r\n\r\nA small leaf-green window for a corner of the screen: the item tree, "
            "the five fields and the six everyday buttons; everything else is in the menu "
            "(right click).\r\n\r\nDrawn for Korvale 3.0.")
    return {"pocket.bmp": draw_pocket}, {}, ini_text(sections), info


# --- Panorama: the large one -----------------------------------------------------------------

PAN_W, PAN_H = 980, 700
PAN_TRANS = (255, 0, 255)
SAND_TOP, SAND_BOTTOM = (250, 232, 196), (232, 200, 150)
RUST = (150, 70, 30)
PAN = {
    "Sys": (40, 36, 56, 56), "Min": (856, 34, 38, 30), "Close": (900, 34, 38, 30),
    "New": (40, 130, 84, 60), "Open": (40, 200, 84, 60), "Save": (40, 270, 84, 60),
    "Saveas": (40, 340, 84, 60), "CloseFile": (40, 410, 84, 60), "Quit": (40, 480, 84, 60),
    "Undo": (170, 118, 70, 48), "Redo": (248, 118, 70, 48), "Copy": (326, 118, 70, 48),
    "Add": (404, 118, 70, 48), "Edit": (482, 118, 70, 48), "Del": (560, 118, 70, 48),
    "Clear": (638, 118, 70, 48), "Report": (716, 118, 70, 48), "Check": (794, 118, 70, 48),
    "Find": (860, 196, 78, 28),
    "Mintor": (170, 616, 70, 48), "Option": (248, 616, 70, 48), "Skin": (326, 616, 70, 48),
    "Help": (404, 616, 70, 48), "About": (482, 616, 70, 48),
}
PAN_TREE = (170, 196, 400, 396)
PAN_FIELDS = [("Find", (600, 200, 248, 20), "Search"), ("Title", (600, 268, 338, 20), "Title"),
              ("Name", (600, 328, 338, 20), "User name"), ("Pass", (600, 388, 338, 20), "Password"),
              ("Date", (600, 448, 338, 20), "Modified"), ("Comment", (600, 508, 338, 84), "Comment")]
PAN_FIELD_BG, PAN_TREE_BG = (255, 248, 232), (255, 251, 240)


def pan_outline():
    body = B.rbox(14, 14, PAN_W - 14, PAN_H - 14, 60)
    side = B.circle(68, 64, 54)
    return B.union(body, side)


PAN_PICTS = {
    "New": B.pict_new, "Open": B.pict_open, "Save": B.pict_save, "Saveas": pict_letters("As", RUST),
    "CloseFile": pict_letters("Off", RUST), "Quit": pict_power,
    "Undo": B.pict_undo, "Redo": B.pict_redo, "Copy": B.pict_copy, "Add": B.pict_insert,
    "Edit": B.pict_edit, "Del": B.pict_trash, "Clear": B.pict_delete, "Report": pict_report,
    "Check": B.leaf_pict((150, 226, 110), (40, 150, 50), (214, 250, 200)),
    "Mintor": B.pict_mintor, "Option": B.pict_options, "Skin": pict_skin, "Help": B.pict_help,
    "About": pict_about,
}


def draw_panorama():
    cv = B.Canvas(PAN_W, PAN_H, PAN_TRANS)
    outline = pan_outline()
    everywhere = (0, 0, PAN_W, PAN_H)
    cv.paint(outline, B.vgrad(0, PAN_H, SAND_TOP, SAND_BOTTOM), everywhere, soft=0.01)
    # A band of dunes across the bottom.
    dune = B.inter(outline, lambda x, y: (PAN_H - 120 + 18 * math.sin(x / 90.0)) - y)
    cv.paint(dune, B.vgrad(560, PAN_H, (226, 176, 110), (196, 130, 70)), (0, 540, PAN_W, PAN_H))
    cv.paint(lambda x, y: abs(outline(x, y) + 2.5) - 2.0, RUST, everywhere)
    cv.paint(lambda x, y: abs(outline(x, y) + 7) - 0.7, (255, 250, 235), everywhere, 0.7)
    # The sun disc behind the system button, and the title.
    cv.paint(B.circle(68, 64, 40), B.vgrad(24, 104, (255, 200, 90), (236, 120, 40)), (20, 16, 116, 112))
    x, y, w, h = PAN["Sys"]
    for i in range(3):
        cv.paint(B.polyline([(x + 14, y + 18 + i * 10), (x + w - 14, y + 18 + i * 10)], 2.0), (255, 248, 230), (x, y, x + w, y + h))
    label(cv, "Korvale", 140, 84, 40, RUST, 3.0)
    label(cv, "Password Manager", 142, 106, 12, (170, 100, 50), 0.9)
    x, y, w, h = PAN["Min"]
    face(cv, PAN["Min"], (252, 226, 180), (226, 184, 120), RUST, 8)
    cv.paint(B.polyline([(x + 12, y + 20), (x + w - 12, y + 20)], 1.6), RUST, (x, y, x + w, y + h))
    x, y, w, h = PAN["Close"]
    face(cv, PAN["Close"], (240, 130, 80), (200, 80, 40), RUST, 8)
    cv.paint(B.union(B.polyline([(x + 13, y + 9), (x + w - 13, y + h - 9)], 1.6),
                     B.polyline([(x + w - 13, y + 9), (x + 13, y + h - 9)], 1.6)), (255, 250, 240), (x, y, x + w, y + h))
    for key, pict in PAN_PICTS.items():
        face(cv, PAN[key], (255, 246, 226), (238, 206, 160), RUST, 10, pict, 28)
    x, y, w, h = PAN["Find"]
    face(cv, PAN["Find"], (236, 140, 70), (196, 96, 40), RUST, 8)
    label(cv, "Find", x + 22, y + 19, 12, (255, 250, 240), 1.0)
    field_box(cv, PAN_TREE, PAN_TREE_BG, RUST, 4, 8)
    label(cv, "Items", 170, 188, 12, RUST, 1.0)
    for key, rect, text in PAN_FIELDS:
        field_box(cv, rect, PAN_FIELD_BG, RUST, 4, 6)
        if key != "Find":
            label(cv, text, rect[0], rect[1] - 10, 12, RUST, 1.0)
    harden(cv, outline, PAN_TRANS, (254, 0, 255))
    return cv


def panorama():
    buttons = [(k, PAN[k]) for k in ("Min", "Close", "Sys", "Find", "New", "Open", "Save", "Saveas",
                                     "CloseFile", "Quit", "Undo", "Redo", "Copy", "Add", "Edit", "Del",
                                     "Report", "Clear", "Mintor", "Option", "Check", "Skin", "Help",
                                     "About")]
    sections = [
        ("General", [("Main", "panorama.bmp"), ("TransColor", PAN_TRANS), ("Skin", "skin16.bmp"),
                     ("Web", "web16.bmp"), ("Mail", "mail16.bmp"), ("Check", "check16.bmp")]),
        ("Font", [("Name", "DejaVu Serif"), ("Size", 11), ("Color", (90, 40, 10))]),
        ("Passlist", [("FontName", "DejaVu Serif"), ("FontSize", 12), ("FontColor", (80, 36, 8)),
                      ("Position", PAN_TREE), ("Color", PAN_TREE_BG)]),
        ("Buttons", buttons),
    ] + [(key, [("Position", rect), ("Color", PAN_FIELD_BG)]) for key, rect, _ in PAN_FIELDS]
    icons = {"skin16.bmp": pict_skin, "web16.bmp": pict_globe, "mail16.bmp": pict_mail,
             "check16.bmp": B.leaf_pict((150, 226, 110), (40, 150, 50), (214, 250, 200))}
    info = ("Panorama\r\n\r\nA large, warm window for big screens: sand and rust, serif "
            "letters, a roomy item list and a button for every action.\r\n\r\nDrawn for Korvale 3.0.")
    return {"panorama.bmp": draw_panorama}, icons, ini_text(sections), info


SKINS = {"Midnight": midnight, "Pocket": pocket, "Panorama": panorama}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "src", "skins", "shipped")
    names = sys.argv[2:] or list(SKINS)
    for name in names:
        pictures, icons, ini, info = SKINS[name]()
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        for file, draw in pictures.items():
            B.write(os.path.join(folder, file), B.bmp24(draw()))
        for file, pict in icons.items():
            B.write(os.path.join(folder, file), B.bmp24(B.draw_icon16(pict)))
        B.write(os.path.join(folder, "skin.ini"), ini.encode("ascii"))
        B.write(os.path.join(folder, "info.txt"), info.encode("ascii"))


if __name__ == "__main__":
    main()
