#!/usr/bin/env python3
"""Draws Zelvane's icon, toolbar bitmaps and the Tip of the Day bulb: each button a small
figure of lines, boxes and discs on the bar's transparent colour (light grey for the toolbar
resources, magenta for the main bar's image lists), written as 24-bit BMP and ICO files.

    make-art.py [OUTPUT_FOLDER]      (default: the folder of this script)
"""
import os
import struct
import sys

GREY = (192, 192, 192)
MAGENTA = (255, 0, 255)
INK = (40, 40, 40)
BLUE = (30, 90, 200)
RED = (200, 40, 40)
GREEN = (30, 140, 60)
GOLD = (220, 170, 30)
WHITE = (255, 255, 255)


class Cell:
    def __init__(self, w, h, bg):
        self.w, self.h, self.bg = w, h, bg
        self.px = [[bg] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def box(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge or fill:
                    self.dot(x, y, c if edge else fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c, hole=0):
        for y in range(self.h):
            for x in range(self.w):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if hole * hole <= d <= r * r:
                    self.dot(x, y, c)


def page(c, ink=INK):
    c.box(3, 1, 12, 13, ink, WHITE)


def arrow(c, x0, y0, x1, y1, col):
    c.line(x0, y0, x1, y1, col)
    dx, dy = (x1 > x0) - (x1 < x0), (y1 > y0) - (y1 < y0)
    c.line(x1, y1, x1 - 2 * dx - 2 * dy, y1 - 2 * dy + 2 * dx, col)
    c.line(x1, y1, x1 - 2 * dx + 2 * dy, y1 - 2 * dy - 2 * dx, col)


def stack(c, front):
    c.box(2, 2, 9, 9, INK, BLUE if not front else WHITE)
    c.box(6, 5, 13, 12, INK, RED if front else WHITE)


FIGURES = {
    "new": lambda c: (page(c), c.line(9, 1, 12, 4, INK)),
    "open": lambda c: (c.box(1, 4, 14, 12, INK, GOLD), c.box(1, 2, 6, 4, INK, GOLD)),
    "save": lambda c: (c.box(2, 1, 13, 13, INK, BLUE), c.box(5, 1, 10, 5, INK, WHITE), c.box(4, 9, 11, 13, INK, WHITE)),
    "print": lambda c: (c.box(4, 1, 11, 5, INK, WHITE), c.box(1, 5, 14, 10, INK, GREY), c.box(4, 9, 11, 13, INK, WHITE)),
    "undo": lambda c: arrow(c, 12, 8, 3, 8, BLUE),
    "redo": lambda c: arrow(c, 3, 8, 12, 8, BLUE),
    "cut": lambda c: (c.line(4, 1, 10, 9, INK), c.line(11, 1, 5, 9, INK), c.disc(4, 11, 2, RED), c.disc(11, 11, 2, RED)),
    "copy": lambda c: (c.box(2, 1, 9, 10, INK, WHITE), c.box(6, 4, 13, 13, INK, WHITE)),
    "paste": lambda c: (c.box(2, 2, 11, 13, INK, GOLD), c.box(7, 6, 14, 14, INK, WHITE)),
    "delete": lambda c: (c.line(3, 2, 12, 12, RED), c.line(12, 2, 3, 12, RED), c.line(4, 2, 13, 12, RED), c.line(13, 2, 4, 12, RED)),
    "stock": lambda c: (page(c), c.disc(8, 7, 4, BLUE, 1)),
    "tracks": lambda c: (c.disc(7, 7, 6, BLUE, 2), c.line(11, 2, 11, 9, INK), c.disc(10, 10, 1, INK)),
    "layout": lambda c: (c.box(1, 1, 8, 8, INK, WHITE), c.box(7, 7, 14, 13, INK, GREEN)),
    "settings": lambda c: (c.disc(7, 7, 6, INK, 3), c.disc(7, 7, 2, GOLD)),
    "setbg": lambda c: (c.box(1, 1, 14, 13, INK, GREEN), c.disc(5, 5, 2, GOLD)),
    "removebg": lambda c: (c.box(1, 1, 14, 13, INK, WHITE), c.line(1, 13, 14, 1, RED)),
    "bgcolor": lambda c: (c.box(1, 1, 6, 6, INK, RED), c.box(8, 1, 13, 6, INK, GREEN), c.box(1, 8, 6, 13, INK, BLUE), c.box(8, 8, 13, 13, INK, GOLD)),
    "front": lambda c: stack(c, True),
    "back": lambda c: stack(c, False),
    "nextz": lambda c: (stack(c, True), arrow(c, 13, 4, 13, 0, GREEN)),
    "prevz": lambda c: (stack(c, False), arrow(c, 13, 10, 13, 14, GREEN)),
    "selnext": lambda c: (c.box(1, 3, 6, 11, BLUE), arrow(c, 7, 7, 14, 7, INK)),
    "lock": lambda c: (c.box(3, 7, 12, 13, INK, GOLD), c.box(5, 2, 10, 7, INK)),
    "about": lambda c: (c.disc(7, 7, 6, BLUE), c.box(7, 6, 8, 11, WHITE, WHITE), c.box(7, 3, 8, 4, WHITE, WHITE)),
    "select": lambda c: (c.line(3, 1, 3, 12, INK), c.line(3, 1, 11, 9, INK), c.line(3, 12, 6, 9, INK), c.line(6, 9, 11, 9, INK), c.line(6, 10, 9, 14, INK)),
    "rect": lambda c: c.box(2, 3, 13, 11, INK, BLUE),
    "roundrect": lambda c: (c.box(2, 3, 13, 11, INK, GREEN), [c.dot(x, y, GREY) for x, y in ((2, 3), (13, 3), (2, 11), (13, 11))]),
    "ellipse": lambda c: c.disc(7, 7, 6, INK, 0) or c.disc(7, 7, 5, RED),
    "diamond": lambda c: [c.line(7, 1 + i, 7 - min(i, 12 - i) // 1, 1 + i, GOLD) or c.line(7, 1 + i, 7 + min(i, 12 - i), 1 + i, GOLD) for i in range(13)],
    "text": lambda c: (c.line(2, 2, 13, 2, INK), c.line(2, 3, 13, 3, INK), c.line(7, 2, 7, 13, INK), c.line(8, 2, 8, 13, INK)),
    "circtext": lambda c: (c.disc(7, 7, 6, INK, 5), c.line(6, 4, 9, 4, BLUE), c.line(7, 4, 7, 10, BLUE)),
    "image": lambda c: (c.box(1, 2, 14, 12, INK, WHITE), c.line(2, 11, 6, 6, GREEN), c.line(6, 6, 9, 9, GREEN), c.line(9, 9, 13, 5, GREEN), c.disc(11, 5, 1, GOLD)),
    "browser": lambda c: (c.box(1, 4, 14, 12, INK, GOLD), c.box(4, 1, 11, 7, INK, WHITE)),
    "alignleft": lambda c: (c.line(1, 0, 1, 15, INK), c.box(2, 2, 12, 5, INK, BLUE), c.box(2, 9, 8, 12, INK, BLUE)),
    "alignright": lambda c: (c.line(14, 0, 14, 15, INK), c.box(3, 2, 13, 5, INK, BLUE), c.box(7, 9, 13, 12, INK, BLUE)),
    "aligntop": lambda c: (c.line(0, 1, 15, 1, INK), c.box(2, 2, 5, 12, INK, BLUE), c.box(9, 2, 12, 8, INK, BLUE)),
    "alignbottom": lambda c: (c.line(0, 14, 15, 14, INK), c.box(2, 3, 5, 13, INK, BLUE), c.box(9, 7, 12, 13, INK, BLUE)),
    "centerv": lambda c: (c.line(0, 7, 15, 7, RED), c.box(2, 3, 5, 12, INK, BLUE), c.box(9, 5, 12, 10, INK, BLUE)),
    "centerh": lambda c: (c.line(7, 0, 7, 15, RED), c.box(3, 2, 12, 5, INK, BLUE), c.box(5, 9, 10, 12, INK, BLUE)),
    "samewidth": lambda c: (c.box(2, 2, 13, 5, INK, GREEN), c.box(2, 9, 13, 13, INK, GREEN)),
    "sameheight": lambda c: (c.box(2, 2, 5, 13, INK, GREEN), c.box(9, 2, 13, 13, INK, GREEN)),
    "samesize": lambda c: (c.box(1, 1, 6, 6, INK, GREEN), c.box(9, 9, 14, 14, INK, GREEN)),
    "grid": lambda c: [c.dot(x, y, INK) for x in range(1, 16, 3) for y in range(1, 16, 3)],
    "zoomin": lambda c: (c.disc(6, 6, 5, INK, 4), c.line(3, 6, 9, 6, INK), c.line(6, 3, 6, 9, INK), c.line(10, 10, 14, 14, INK)),
    "zoomout": lambda c: (c.disc(6, 6, 5, INK, 4), c.line(3, 6, 9, 6, INK), c.line(10, 10, 14, 14, INK)),
    "zoom100": lambda c: (c.disc(6, 6, 5, INK, 4), c.line(5, 3, 5, 9, INK), c.line(7, 3, 7, 9, INK), c.line(10, 10, 14, 14, INK)),
}

MAIN = ["new", "open", "save", "print", "undo", "redo", "cut", "copy", "paste", "delete", "stock", "tracks",
        "layout", "settings", "setbg", "removebg", "bgcolor", "front", "back", "nextz", "prevz", "selnext",
        "lock", "about"]
OBJECT = ["select", "rect", "roundrect", "ellipse", "diamond", "text", "circtext", "image", "browser"]
ALIGN = ["alignleft", "alignright", "aligntop", "alignbottom", "centerv", "centerh", "samewidth", "sameheight",
         "samesize", "grid", "zoomin", "zoomout", "zoom100"]


def greyed(rgb, bg):
    if rgb == bg:
        return bg
    v = (rgb[0] + rgb[1] + rgb[2]) // 3
    return (128 + v // 4,) * 3


def strip(names, w, h, bg, disabled=False):
    cells = []
    for name in names:
        c = Cell(w, h, bg)
        FIGURES[name](c)
        if disabled:
            c.px = [[greyed(p, bg) for p in row] for row in c.px]
        cells.append(c)
    return [[p for c in cells for p in c.px[y]] for y in range(h)]


def bmp_bytes(rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = b"".join(bytes(v for p in row for v in (p[2], p[1], p[0])) + bytes(stride - w * 3) for row in reversed(rows))
    return w, h, data


def write_bmp(path, rows):
    w, h, data = bmp_bytes(rows)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0))
        f.write(data)


def app_icon(n):
    """A disc with a printed label and a pen across it."""
    c = Cell(n, n, None)
    s = n / 32
    c.disc(15.5 * s, 15.5 * s, 15 * s, (90, 130, 200), 3 * s)
    c.disc(15.5 * s, 15.5 * s, 10 * s, (240, 240, 250), 3 * s)
    for i in range(int(6 * s)):
        c.line(int(12 * s) + i, int(28 * s), int(28 * s) + i, int(8 * s), RED)
    return c


def write_icon(path, cells):
    entries, images = [], []
    for c in cells:
        n = c.w
        xor = b"".join(bytes(v for p in c.px[y] for v in ((p[2], p[1], p[0], 255) if p else (0, 0, 0, 0)))
                       for y in reversed(range(n)))
        mstride = ((n + 31) // 32) * 4
        mask = b""
        for y in reversed(range(n)):
            bits = bytearray(mstride)
            for x in range(n):
                if c.px[y][x] is None:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
        header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append(header + xor + mask)
        entries.append(n)
    offset = 6 + 16 * len(cells)
    out = struct.pack("<HHH", 0, 1, len(cells))
    for n, img in zip(entries, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def bulb():
    c = Cell(32, 40, WHITE)
    c.disc(16, 14, 11, GOLD)
    c.disc(16, 14, 11, INK, 10)
    c.disc(13, 11, 3, (255, 240, 170))
    c.box(11, 24, 21, 27, INK, GOLD)
    c.box(11, 28, 21, 33, INK, GREY)
    c.line(11, 30, 21, 30, INK)
    c.box(14, 34, 18, 36, INK, INK)
    return c.px


def face_icon(kind):
    """The Print dialog's faces: the disc, the front/inside booklet, the back insert."""
    c = Cell(16, 16, None)
    if kind == "disc":
        c.disc(7.5, 7.5, 7, (90, 130, 200), 2)
        c.disc(7.5, 7.5, 5, (240, 240, 250), 2)
    elif kind == "front":
        c.box(1, 2, 8, 13, INK, WHITE)
        c.box(7, 2, 14, 13, INK, (90, 130, 200))
    else:
        c.box(1, 3, 14, 12, INK, (90, 130, 200))
        c.line(3, 3, 3, 12, INK)
        c.line(12, 3, 12, 12, INK)
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(out, "mainbar.bmp"), strip(MAIN, 16, 15, GREY))
    write_bmp(os.path.join(out, "objectbar.bmp"), strip(OBJECT, 16, 15, GREY))
    write_bmp(os.path.join(out, "alignbar.bmp"), strip(ALIGN, 16, 16, GREY))
    write_bmp(os.path.join(out, "mainbar-images.bmp"), strip(MAIN, 16, 16, MAGENTA))
    write_bmp(os.path.join(out, "mainbar-disabled.bmp"), strip(MAIN, 16, 16, MAGENTA, disabled=True))
    write_bmp(os.path.join(out, "lightbulb.bmp"), bulb())
    write_icon(os.path.join(out, "zelvane.ico"), [app_icon(32), app_icon(16)])
    for kind in ("disc", "front", "back"):
        write_icon(os.path.join(out, "print-%s.ico" % kind), [face_icon(kind)])


if __name__ == "__main__":
    main()
