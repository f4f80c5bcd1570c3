#!/usr/bin/python3
"""Draws the art gallery's stock pictures: page backgrounds (Backgrounds/*.jpg) and stamps
(logo/*.png, transparent around the shape); and the gallery bar's resources: the three tab
icons (tabs.bmp, magenta where transparent) and the cursor of a stamp drag (stamp.cur). Run
from this folder; the results are committed."""
import math
import os
import struct

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 600  # backgrounds: square, a label page is scaled onto them


def gradient(top, bottom):
    img = Image.new("RGB", (SIZE, SIZE))
    d = ImageDraw.Draw(img)
    for y in range(SIZE):
        t = y / (SIZE - 1)
        d.line([(0, y), (SIZE, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return img


def rings(base, ring):
    img = Image.new("RGB", (SIZE, SIZE), base)
    d = ImageDraw.Draw(img)
    c = SIZE // 2
    for r in range(SIZE, 0, -40):
        d.ellipse([c - r, c - r, c + r, c + r], outline=ring, width=12)
    return img


def stripes(a, b):
    img = Image.new("RGB", (SIZE, SIZE), a)
    d = ImageDraw.Draw(img)
    for x in range(-SIZE, SIZE, 60):
        d.polygon([(x, 0), (x + 30, 0), (x + 30 + SIZE, SIZE), (x + SIZE, SIZE)], fill=b)
    return img


def star(size, colour):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    c, outer, inner = size / 2, size * 0.48, size * 0.2
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        points.append((c + r * math.cos(a), c + r * math.sin(a)))
    ImageDraw.Draw(img).polygon(points, fill=colour)
    return img


def disc(size, colour):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([2, 2, size - 3, size - 3], fill=colour)
    h = size // 2
    d.ellipse([h - size // 8, h - size // 8, h + size // 8, h + size // 8], fill=(0, 0, 0, 0))
    return img


def note(size, colour):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    s = size / 100
    d.ellipse([10 * s, 62 * s, 42 * s, 90 * s], fill=colour)
    d.ellipse([58 * s, 52 * s, 90 * s, 80 * s], fill=colour)
    d.rectangle([34 * s, 12 * s, 42 * s, 76 * s], fill=colour)
    d.rectangle([82 * s, 4 * s, 90 * s, 66 * s], fill=colour)
    d.polygon([(34 * s, 12 * s), (90 * s, 2 * s), (90 * s, 16 * s), (34 * s, 26 * s)], fill=colour)
    return img


def heart(size, colour):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    points = []
    for i in range(200):
        t = 2 * math.pi * i / 200
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((size / 2 + x * size / 36, size / 2 - y * size / 36))
    ImageDraw.Draw(img).polygon(points, fill=colour)
    return img


MAGENTA = (255, 0, 255)


def tab_icons():
    """Layouts (a page with a title band and two blocks), Stamps (a star), Backgrounds (a
    landscape), 16 x 16 each, side by side."""
    img = Image.new("RGB", (48, 16), MAGENTA)
    d = ImageDraw.Draw(img)
    d.rectangle([2, 1, 13, 14], fill=(255, 255, 255), outline=(60, 60, 60))
    d.rectangle([4, 3, 11, 5], fill=(40, 90, 200))
    d.rectangle([4, 7, 7, 12], fill=(200, 60, 50))
    d.rectangle([9, 7, 11, 12], fill=(60, 160, 70))
    points = []
    for i in range(10):
        r = 7.5 if i % 2 == 0 else 3.2
        a = -math.pi / 2 + i * math.pi / 5
        points.append((16 + 8 + r * math.cos(a), 8.5 + r * math.sin(a)))
    d.polygon(points, fill=(240, 190, 30), outline=(150, 100, 0))
    d.rectangle([33, 2, 46, 13], fill=(150, 200, 250), outline=(60, 60, 60))
    d.polygon([(34, 12), (38, 6), (41, 10), (43, 8), (45, 12)], fill=(50, 130, 60))
    d.ellipse([41, 3, 44, 6], fill=(250, 220, 60))
    return img


def write_cursor(path, img, hotspot):
    """A one-image .cur file: 32-bit DIB with its AND mask (set where transparent)."""
    n = img.size[0]
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    px = img.load()
    pixels = bytearray()
    mask = bytearray()
    row_bytes = ((n + 31) // 32) * 4
    for y in reversed(range(n)):
        bits = bytearray(row_bytes)
        for x in range(n):
            r, g, b, a = px[x, y]
            pixels += bytes((b, g, r, a))
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    entry = header + bytes(pixels) + bytes(mask)
    data = struct.pack("<HHH", 0, 2, 1)
    data += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, hotspot[0], hotspot[1], len(entry), 22)
    with open(path, "wb") as f:
        f.write(data + entry)


def stamp_cursor():
    """An arrow with a small picture card under it; the hot spot is the arrow's tip."""
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([10, 14, 27, 28], fill=(255, 255, 255, 255), outline=(0, 0, 0, 255))
    d.polygon([(12, 26), (17, 19), (20, 23), (22, 21), (26, 26)], fill=(50, 130, 60, 255))
    d.ellipse([21, 16, 24, 19], fill=(230, 160, 20, 255))
    arrow = [(0, 0), (0, 15), (4, 11), (7, 17), (9, 16), (6, 10), (11, 10)]
    d.polygon(arrow, fill=(255, 255, 255, 255), outline=(0, 0, 0, 255))
    return img


def main():
    backgrounds = os.path.join(HERE, "Backgrounds")
    logo = os.path.join(HERE, "logo")
    os.makedirs(backgrounds, exist_ok=True)
    os.makedirs(logo, exist_ok=True)
    for name, img in [
        ("Dusk", gradient((25, 30, 90), (240, 140, 60))),
        ("Sea", gradient((200, 235, 250), (20, 80, 140))),
        ("Rings", rings((250, 245, 230), (200, 60, 50))),
        ("Stripes", stripes((235, 240, 245), (160, 190, 220))),
    ]:
        img.save(os.path.join(backgrounds, name + ".jpg"), quality=88)
    for name, img in [
        ("Star", star(256, (240, 190, 30, 255))),
        ("Disc", disc(256, (90, 110, 200, 255))),
        ("Note", note(256, (30, 30, 30, 255))),
        ("Heart", heart(256, (210, 40, 60, 255))),
    ]:
        img.save(os.path.join(logo, name + ".png"), optimize=True)
    tab_icons().save(os.path.join(HERE, "tabs.bmp"))
    write_cursor(os.path.join(HERE, "stamp.cur"), stamp_cursor(), (0, 0))


if __name__ == "__main__":
    main()
