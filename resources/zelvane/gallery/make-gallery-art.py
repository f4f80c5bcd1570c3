#!/usr/bin/python3
"""Draws the art gallery's stock pictures: page backgrounds (Backgrounds/*.jpg) and stamps
(logo/*.png, transparent around the shape). Run from this folder; the results are committed."""
import math
import os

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


if __name__ == "__main__":
    main()
