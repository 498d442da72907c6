#!/usr/bin/env python3
"""Draws Mintor's icon, mintor.ico: a teal rounded square with three white dots, the sign of a
hidden password, at 32 x 32 and 16 x 16 pixels. Run it again after changing the drawing."""

import math
import os
import struct

TEAL = (0x1F, 0x8A, 0x70)
WHITE = (0xFF, 0xFF, 0xFF)


def coverage(inside, x, y, samples=4):
    """The share of pixel (x, y) that inside() covers, from samples x samples points."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def draw(size):
    """Rows of (r, g, b, a), top row first."""
    radius = size * 0.22
    dot = size * 0.11
    centres = [(size * f, size * 0.5) for f in (0.25, 0.5, 0.75)]

    def in_square(px, py):
        cx = min(max(px, radius), size - radius)
        cy = min(max(py, radius), size - radius)
        return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2

    def in_dot(px, py):
        return any(math.hypot(px - cx, py - cy) <= dot for cx, cy in centres)

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            alpha = coverage(in_square, x, y)
            white = coverage(in_dot, x, y)
            colour = tuple(round(t * (1 - white) + w * white) for t, w in zip(TEAL, WHITE))
            row.append(colour + (round(alpha * 255),))
        rows.append(row)
    return rows


def bitmap(rows):
    """An icon image: BITMAPINFOHEADER, 32-bit BGRA rows bottom-up, then the AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (mask_row * 8 - 1 - x)
        mask += bits.to_bytes(mask_row, "big")
    return header + pixels + mask


def main():
    images = [bitmap(draw(size)) for size in (32, 16)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip((32, 16), images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mintor.ico")
    with open(target, "wb") as out:
        out.write(directory + b"".join(images))


if __name__ == "__main__":
    main()
