#!/usr/bin/env python3
"""Draws Cantrel's icons and the About box picture, with the drawing helpers of Morvell's art
script (shapes rasterised with 4x4 supersampling, ICO files with an AND mask, 24-bit BMP).

    make-art.py [OUTPUT_FOLDER]      (default: the folder of this script)
"""
import importlib.util
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "morvell_art", os.path.join(HERE, "..", "..", "morvell", "art", "make-art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)
Canvas, rgb, vgrad, radial = art.Canvas, art.rgb, art.vgrad, art.radial


def note(c, x, y, s, colour):
    """A beamed pair of quavers."""
    c.circle(x, y + 14 * s, 3.2 * s, colour)
    c.circle(x + 11 * s, y + 12 * s, 3.2 * s, colour)
    c.rect(x + 2.2 * s, y, x + 3.6 * s, y + 14 * s, colour)
    c.rect(x + 13.2 * s, y - 2 * s, x + 14.6 * s, y + 12 * s, colour)
    c.polygon([(x + 2.2 * s, y), (x + 14.6 * s, y - 2 * s), (x + 14.6 * s, y + 1.5 * s), (x + 2.2 * s, y + 3.5 * s)],
              colour)


def icon_app(n):
    c = Canvas(n)
    art.disc(c, n * 0.45, n * 0.47, n * 0.43, tint=0xc8b0f0)
    s = n / 48
    note(c, 25 * s, 26 * s, s, rgb(0x3a1f8a))
    return c


def icon_burn(n):
    c = Canvas(n)
    art.disc(c, n * 0.44, n * 0.5, n * 0.42, tint=0xf0c9a8)
    s = n / 48
    note(c, 9 * s, 20 * s, s * 0.8, rgb(0x3a1f8a, 0.8))
    flame = [(30, 46), (24, 40), (23, 31), (27, 24), (29, 29), (31, 18), (36, 12), (36, 22), (41, 26), (44, 34),
             (42, 42), (37, 46)]
    c.polygon([(x * s, y * s) for x, y in flame], vgrad(12 * s, 46 * s, rgb(0xffd23a), rgb(0xe0401a)))
    return c


def icon_skin(n):
    c = Canvas(n)
    s = n / 48
    # a palette with four colour spots
    c.fill(lambda x, y: ((x - 24 * s) / (20 * s)) ** 2 + ((y - 25 * s) / (16 * s)) ** 2 <= 1
           and (x - 31 * s) ** 2 + (y - 33 * s) ** 2 > (4.5 * s) ** 2,
           vgrad(9 * s, 41 * s, rgb(0xf3dcb0), rgb(0xc99a5a)), (0, 0, n, n))
    for (x, y), col in zip(((15, 22), (23, 16), (32, 18), (15, 31)), (0xd23a2a, 0x2e7bd6, 0x1f8a3c, 0xffc83d)):
        c.circle(x * s, y * s, 3.6 * s, rgb(col))
    return c


def icon_play(n):
    c = Canvas(n)
    s = n / 32
    c.circle(16 * s, 16 * s, 14 * s, rgb(0x1f6a34))
    c.circle(16 * s, 16 * s, 12.8 * s, vgrad(3 * s, 29 * s, rgb(0x7ee08f), rgb(0x1f8a3c)))
    c.polygon([(12.5 * s, 9 * s), (12.5 * s, 23 * s), (23.5 * s, 16 * s)], rgb(0xffffff))
    return c


def icon_stop(n):
    c = Canvas(n)
    s = n / 32
    c.circle(16 * s, 16 * s, 14 * s, rgb(0x8a1f1f))
    c.circle(16 * s, 16 * s, 12.8 * s, vgrad(3 * s, 29 * s, rgb(0xff8a7a), rgb(0xc0302a)))
    c.rect(10.5 * s, 10.5 * s, 21.5 * s, 21.5 * s, rgb(0xffffff), radius=1.2 * s)
    return c


def icon_add(n):
    c = Canvas(n)
    s = n / 32
    note(c, 4 * s, 9 * s, s * 0.9, rgb(0x3a1f8a))
    c.circle(23 * s, 23 * s, 8 * s, rgb(0x1f8a3c))
    c.rect(21.6 * s, 18 * s, 24.4 * s, 28 * s, rgb(0xffffff))
    c.rect(18 * s, 21.6 * s, 28 * s, 24.4 * s, rgb(0xffffff))
    return c


def icon_remove(n):
    c = Canvas(n)
    s = n / 32
    note(c, 4 * s, 9 * s, s * 0.9, rgb(0x3a1f8a))
    c.line(17 * s, 17 * s, 29 * s, 29 * s, 4 * s, rgb(0xd23a2a))
    c.line(29 * s, 17 * s, 17 * s, 29 * s, 4 * s, rgb(0xd23a2a))
    return c


def about_background(w, h):
    """A soft violet wash with a large faint disc on the left."""
    c = Canvas(max(w, h))
    c.rect(0, 0, w, h, vgrad(0, h, rgb(0xf4f0fc), rgb(0xd9d0f0)))
    art.disc(c, h * 0.1, h * 0.5, h * 0.55, tint=0xe0d6f6)
    c.rect(0, 0, w, h, rgb(0xf4f0fc, 0.55))
    return c, w, h


def write_bmp_rect(path, canvas, w, h):
    row_size = (w * 3 + 3) // 4 * 4
    rows = []
    for row in reversed(canvas.px[:h]):
        line = bytearray()
        for r, g, b, a in row[:w]:
            line += bytes((art.clamp(b * 255), art.clamp(g * 255), art.clamp(r * 255)))
        line += bytes(row_size - len(line))
        rows.append(bytes(line))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out, exist_ok=True)
    icons = {
        "cantrel.ico": (icon_app, (16, 32, 48)),
        "movedown.ico": (lambda n: art.arrow_icon(n, "down", 0x6a3fc8), (32,)),
        "moveup.ico": (lambda n: art.arrow_icon(n, "up", 0x6a3fc8), (32,)),
        "add.ico": (icon_add, (32,)),
        "remove.ico": (icon_remove, (32,)),
        "play.ico": (icon_play, (20, 32)),
        "stop.ico": (icon_stop, (20, 32)),
        "burn.ico": (icon_burn, (48,)),
        "erase.ico": (art.icon_erase, (32, 48)),
        "help.ico": (art.icon_help, (48,)),
        "skin.ico": (icon_skin, (48,)),
        "about.ico": (art.icon_about, (48,)),
    }
    for name, (draw, sizes) in icons.items():
        art.write_icon(os.path.join(out, name), [draw(n) for n in sizes])
    canvas, w, h = about_background(320, 220)
    write_bmp_rect(os.path.join(out, "aboutback.bmp"), canvas, w, h)


if __name__ == "__main__":
    main()
