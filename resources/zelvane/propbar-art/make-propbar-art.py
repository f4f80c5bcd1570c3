#!/usr/bin/env python3
"""Draws the property dialogs' icons (16 x 16, transparent background) and the font combo's
TrueType glyph (15 x 12 on white, white being transparent), with the figures and writers of
../art/make-art.py.

    make-propbar-art.py [OUTPUT_FOLDER]      (default: the folder of this script)
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("make_art", os.path.join(HERE, "..", "art", "make-art.py"))
art = importlib.util.module_from_spec(spec)
spec.loader.exec_module(art)
Cell, INK, BLUE, RED, GREEN, GOLD, WHITE = art.Cell, art.INK, art.BLUE, art.RED, art.GREEN, art.GOLD, art.WHITE
GREY = (128, 128, 128)


def letter_b(c):
    c.box(4, 2, 5, 13, INK, INK)
    for y in (2, 7, 13):
        c.line(4, y, 10, y, INK)
    c.line(11, 3, 11, 6, INK)
    c.line(12, 8, 12, 12, INK)


def letter_i(c):
    c.line(6, 2, 12, 2, INK)
    c.line(3, 13, 9, 13, INK)
    c.line(10, 2, 6, 13, INK)


def letter_u(c):
    c.line(4, 2, 4, 10, INK)
    c.line(11, 2, 11, 10, INK)
    c.line(4, 10, 11, 10, INK)
    c.line(3, 13, 12, 13, INK)


def lines(c, starts, ends):
    for y, (x0, x1) in zip((2, 5, 8, 11, 14), zip(starts, ends)):
        c.line(x0, y, x1, y, INK)


def rotate(c, left):
    c.disc(7, 8, 5, BLUE, 4)
    tip = 2 if left else 12
    c.line(tip, 2, tip, 6, INK)
    c.line(tip - 2 if left else tip - 4, 6, tip + 4 if left else tip + 2, 6, INK)


ICONS = {
    "bold": letter_b,
    "italic": letter_i,
    "underline": letter_u,
    "alignleft": lambda c: lines(c, (1, 1, 1, 1, 1), (14, 9, 12, 7, 14)),
    "aligncenter": lambda c: lines(c, (1, 4, 2, 5, 1), (14, 11, 13, 10, 14)),
    "alignright": lambda c: lines(c, (1, 6, 3, 8, 1), (14, 14, 14, 14, 14)),
    "edittext": lambda c: (c.box(1, 2, 11, 13, INK, WHITE), c.line(3, 5, 9, 5, INK), c.line(3, 8, 9, 8, INK),
                           c.line(8, 13, 14, 4, RED)),
    "trackinfo": lambda c: (c.disc(7, 8, 6, BLUE, 2), c.line(12, 1, 12, 7, INK), c.line(12, 1, 15, 2, INK)),
    "inverse": lambda c: (c.disc(7, 7, 6, GREY, 5), c.line(4, 11, 10, 11, RED), c.line(7, 11, 7, 5, RED)),
    "circular": lambda c: (c.disc(7, 7, 6, BLUE, 5), c.line(5, 3, 9, 3, INK), c.line(7, 3, 7, 8, INK)),
    "mirror": lambda c: (c.line(7, 0, 7, 15, GREY), c.box(1, 4, 5, 11, INK, BLUE), c.box(9, 4, 13, 11, INK, WHITE)),
    "rotateleft": lambda c: rotate(c, True),
    "rotateright": lambda c: rotate(c, False),
    "negative": lambda c: (c.box(1, 1, 7, 14, INK, INK), c.box(8, 1, 14, 14, INK, WHITE)),
    "grayscale": lambda c: [c.box(1 + 3 * i, 2, 3 + 3 * i, 13, INK, (60 * i, 60 * i, 60 * i)) for i in range(5)],
    "lighten": lambda c: (c.disc(7, 7, 3, GOLD), [c.line(7, 7, 7 + dx, 7 + dy, GOLD) for dx, dy in
                                                  ((0, -7), (0, 7), (-7, 0), (7, 0), (-5, -5), (5, 5), (-5, 5), (5, -5))]),
    "darken": lambda c: (c.disc(7, 7, 6, INK), c.disc(10, 5, 4, None)),
    "soften": lambda c: (c.disc(7, 7, 6, (150, 180, 230)), c.disc(7, 7, 3, (90, 130, 210))),
    "sharpen": lambda c: [c.line(7 - i // 2, 2 + i, 7 + i // 2, 2 + i, INK) for i in range(12)],
}

def truetype_glyph():
    """Two overlapping T letters, grey and blue, on white."""
    c = Cell(15, 12, WHITE)
    c.box(0, 1, 7, 2, GREY, GREY)
    c.box(3, 1, 4, 10, GREY, GREY)
    c.box(6, 3, 14, 4, BLUE, BLUE)
    c.box(9, 3, 11, 11, BLUE, BLUE)
    return c.px


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    for name, draw in ICONS.items():
        c = Cell(16, 16, None)
        draw(c)
        art.write_icon(os.path.join(out, "%s.ico" % name), [c])
    art.write_bmp(os.path.join(out, "truetype.bmp"), truetype_glyph())


if __name__ == "__main__":
    main()
