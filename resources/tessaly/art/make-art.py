#!/usr/bin/env python3
"""Draws Tessaly's icons with the drawing helpers of Morvell's art script (shapes rasterised
with supersampling, written as ICO files with 32-bit entries and an AND mask).

    make-art.py [OUTPUT_FOLDER]      (default: the folder of this script)
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "morvell_art", os.path.join(HERE, "..", "..", "morvell", "art", "make-art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)
Canvas, rgb, disc, write_icon = art.Canvas, art.rgb, art.disc, art.write_icon


def folder(c, x, y, w, h, colour=0xf2c14e):
    """A manila folder with its tab."""
    c.rect(x, y, x + w * 0.45, y + h * 0.3, rgb(0xd9a62e), radius=w * 0.06)
    c.rect(x, y + h * 0.15, x + w, y + h, rgb(colour), radius=w * 0.07)
    c.rect(x, y + h * 0.15, x + w, y + h * 0.3, rgb(0xffe08a))


def icon_app(n):
    c = Canvas(n)
    disc(c, n * 0.45, n * 0.45, n * 0.42, tint=0xa8d8b0)
    folder(c, n * 0.5, n * 0.55, n * 0.46, n * 0.4)
    return c


def icon_folder_level(n):
    c = Canvas(n)
    folder(c, n * 0.06, n * 0.18, n * 0.88, n * 0.7)
    return c


def icon_disc_level(n):
    c = Canvas(n)
    disc(c, n / 2, n / 2, n * 0.46)
    return c


def icon_new_folder(n):
    c = Canvas(n)
    folder(c, n * 0.06, n * 0.25, n * 0.75, n * 0.65)
    s = n / 24
    c.line(18 * s, 2 * s, 18 * s, 10 * s, 2.2 * s, rgb(0x1f8a3c))
    c.line(14 * s, 6 * s, 22 * s, 6 * s, 2.2 * s, rgb(0x1f8a3c))
    return c


def icon_up(n):
    c = Canvas(n)
    s = n / 16
    folder(c, 1 * s, 4 * s, 14 * s, 11 * s)
    c.polygon([(8 * s, 1 * s), (12.5 * s, 6 * s), (3.5 * s, 6 * s)], rgb(0x2e7bd6))
    c.rect(6.8 * s, 5.5 * s, 9.2 * s, 11 * s, rgb(0x2e7bd6))
    return c


def icon_add_files(n):
    c = Canvas(n)
    s = n / 48
    folder(c, 3 * s, 10 * s, 34 * s, 28 * s)
    c.circle(35 * s, 35 * s, 11 * s, rgb(0x1f8a3c))
    c.rect(33 * s, 28 * s, 37 * s, 42 * s, rgb(0xffffff))
    c.rect(28 * s, 33 * s, 42 * s, 37 * s, rgb(0xffffff))
    return c


def icon_iso(n):
    c = Canvas(n)
    s = n / 48
    c.rect(10 * s, 4 * s, 38 * s, 44 * s, rgb(0xf7f7f7), radius=2 * s)
    c.rect(10 * s, 4 * s, 38 * s, 10 * s, rgb(0x5a6b7d))
    disc(c, 24 * s, 28 * s, 12 * s)
    return c


def icon_skin(n):
    c = Canvas(n)
    s = n / 48
    for i, colour in enumerate((0xd23a2a, 0xf2c14e, 0x1f8a3c, 0x2e7bd6)):
        c.circle((14 + (i % 2) * 20) * s, (14 + (i // 2) * 20) * s, 10 * s, rgb(colour))
    return c


def icon_view(n):
    c = Canvas(n)
    s = n / 24
    for row in range(3):
        c.rect(3 * s, (4 + row * 6) * s, 6 * s, (7 + row * 6) * s, rgb(0x2e7bd6))
        c.rect(8 * s, (4.8 + row * 6) * s, 21 * s, (6.2 + row * 6) * s, rgb(0x2b3440))
    return c


def icon_top_most(n):
    c = Canvas(n)
    s = n / 24
    c.rect(4 * s, 3 * s, 20 * s, 5 * s, rgb(0x2b3440))
    c.polygon([(12 * s, 6 * s), (19 * s, 14 * s), (5 * s, 14 * s)], rgb(0x2e7bd6))
    c.rect(10.5 * s, 13 * s, 13.5 * s, 21 * s, rgb(0x2e7bd6))
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out, exist_ok=True)
    icons = {
        "tessaly.ico": (icon_app, (16, 32, 48)),
        "upfolder.ico": (icon_up, (16,)),
        "delete.ico": (art.icon_remove, (24,)),
        "newfolder.ico": (icon_new_folder, (24,)),
        "disclevel.ico": (icon_disc_level, (16,)),
        "folderlevel.ico": (icon_folder_level, (16,)),
        "view.ico": (icon_view, (24,)),
        "addfiles.ico": (icon_add_files, (48,)),
        "burn.ico": (art.icon_burn, (48,)),
        "erase.ico": (art.icon_erase, (48,)),
        "help.ico": (art.icon_help, (48,)),
        "mark.ico": (icon_disc_level, (24,)),
        "iso.ico": (icon_iso, (48,)),
        "topmost.ico": (icon_top_most, (24,)),
        "skin.ico": (icon_skin, (48,)),
        "about.ico": (art.icon_about, (48,)),
    }
    for name, (draw, sizes) in icons.items():
        write_icon(os.path.join(out, name), [draw(n) for n in sizes])


if __name__ == "__main__":
    main()
