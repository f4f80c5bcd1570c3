#!/usr/bin/env python3
"""Draws Morvell's icons, bitmaps and cursor: small vector shapes rasterised with 4x4
supersampling, written as ICO/CUR (32-bit entries with an AND mask) and BMP files.

    make-art.py [OUTPUT_FOLDER]      (default: the folder of this script)
"""
import math
import os
import struct
import sys

SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(size)] for _ in range(size)]

    # Coverage-based fill: `inside(x, y)` in pixel units, colour a function of (x, y) or RGBA.
    def fill(self, inside, colour, bbox=None):
        n = self.size
        x0, y0, x1, y1 = bbox if bbox else (0, 0, n, n)
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(n, int(math.ceil(x1)) + 1), min(n, int(math.ceil(y1)) + 1)
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                            hits += 1
                if not hits:
                    continue
                c = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                a = c[3] * hits / (SS * SS)
                r, g, b, da = self.px[py][px]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                mix = lambda s, d: (s * a + d * da * (1 - a)) / oa
                self.px[py][px] = (mix(c[0], r), mix(c[1], g), mix(c[2], b), oa)

    def circle(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r0, r1, colour):
        self.fill(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1, colour,
                  (cx - r1, cy - r1, cx + r1, cy + r1))

    def polygon(self, pts, colour):
        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self.fill(inside, colour, (x0, y0, x1, y1))

    def line(self, ax, ay, bx, by, width, colour):
        dx, dy = bx - ax, by - ay
        ln = math.hypot(dx, dy) or 1.0
        def inside(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (ln * ln)))
            return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2
        w = width
        self.fill(inside, colour, (min(ax, bx) - w, min(ay, by) - w, max(ax, bx) + w, max(ay, by) + w))

    def bgra_rows_bottom_up(self):
        out = []
        for row in reversed(self.px):
            line = bytearray()
            for r, g, b, a in row:
                line += bytes((clamp(b * 255), clamp(g * 255), clamp(r * 255), clamp(a * 255)))
            out.append(bytes(line))
        return out


def clamp(v):
    return max(0, min(255, int(round(v))))


def rgb(hexcode, a=1.0):
    return ((hexcode >> 16 & 255) / 255, (hexcode >> 8 & 255) / 255, (hexcode & 255) / 255, a)


def vgrad(y0, y1, top, bottom):
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return colour


def radial(cx, cy, r, inner, outer):
    def colour(x, y):
        t = max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r))
        return tuple(inner[i] + (outer[i] - inner[i]) * t for i in range(4))
    return colour


# ---------------------------------------------------------------- files

def dib_entry(canvas):
    n = canvas.size
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(canvas.bgra_rows_bottom_up())
    mask_row = ((n + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(canvas.px):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a < 0.5 / 255:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def write_icon(path, canvases, cursor_hotspot=None):
    kind = 2 if cursor_hotspot else 1
    entries = [dib_entry(c) for c in canvases]
    data = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    for c, e in zip(canvases, entries):
        n = c.size
        if cursor_hotspot:
            p1, p2 = cursor_hotspot
        else:
            p1, p2 = 1, 32
        data += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, p1, p2, len(e), offset)
        offset += len(e)
    data += b"".join(entries)
    with open(path, "wb") as f:
        f.write(data)


def write_bmp(path, canvas, mask=False, background=(1.0, 1.0, 1.0)):
    """24-bit BMP; a mask is white where the picture is transparent, black elsewhere."""
    n = canvas.size
    row_size = (n * 3 + 3) // 4 * 4
    rows = []
    for row in reversed(canvas.px):
        line = bytearray()
        for r, g, b, a in row:
            if mask:
                v = 255 if a < 0.5 else 0
                line += bytes((v, v, v))
            elif a < 0.5:
                line += bytes((0, 0, 0))  # black under the mask, as masked blits expect
            else:
                line += bytes((clamp(b * 255), clamp(g * 255), clamp(r * 255)))
        line += bytes(row_size - len(line))
        rows.append(bytes(line))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, n, n, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


# ---------------------------------------------------------------- the pictures

def disc(c, cx, cy, r, tint=0x9fb8d8):
    """A compact disc: silver body with a coloured sheen, clear hub."""
    c.circle(cx, cy, r, rgb(0x59636e))
    c.circle(cx, cy, r - max(0.6, r * 0.05), radial(cx - r * 0.3, cy - r * 0.3, r * 1.4, rgb(0xf4f7fb), rgb(tint)))
    # rainbow sheen
    c.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= (r * 0.92) ** 2 and abs(math.atan2(y - cy, x - cx) + 0.8) < 0.35,
           rgb(0xffffff, 0.55), (cx - r, cy - r, cx + r, cy + r))
    c.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= (r * 0.92) ** 2 and abs(math.atan2(y - cy, x - cx) - 2.3) < 0.25,
           rgb(0xd7b8ff, 0.45), (cx - r, cy - r, cx + r, cy + r))
    c.ring(cx, cy, r * 0.22, r * 0.36, rgb(0xc9d1da))
    c.circle(cx, cy, r * 0.22, (0, 0, 0, 0))
    hole = r * 0.14
    # punch the hole: clear alpha
    for py in range(c.size):
        for px in range(c.size):
            d = math.hypot(px + 0.5 - cx, py + 0.5 - cy)
            if d < hole:
                c.px[py][px] = (0, 0, 0, 0)
    c.ring(cx, cy, hole, hole + max(0.6, r * 0.04), rgb(0x59636e))


def film_badge(c, x, y, s):
    """A small film frame with a play triangle."""
    c.rect(x, y, x + s, y + s * 0.78, rgb(0x2b3440), radius=s * 0.1)
    c.polygon([(x + s * 0.38, y + s * 0.2), (x + s * 0.38, y + s * 0.58), (x + s * 0.7, y + s * 0.39)], rgb(0xffc83d))


def icon_app(n):
    c = Canvas(n)
    disc(c, n * 0.45, n * 0.47, n * 0.43)
    film_badge(c, n * 0.52, n * 0.58, n * 0.46)
    return c


def icon_burn(n):
    c = Canvas(n)
    disc(c, n * 0.44, n * 0.5, n * 0.42, tint=0xf0c9a8)
    s = n / 48
    flame = [(30, 46), (24, 40), (23, 31), (27, 24), (29, 29), (31, 18), (36, 12), (36, 22), (41, 26), (44, 34),
             (42, 42), (37, 46)]
    c.polygon([(x * s, y * s) for x, y in flame], vgrad(12 * s, 46 * s, rgb(0xffd23a), rgb(0xe0401a)))
    inner = [(33, 45), (29, 41), (29, 35), (32, 31), (34, 35), (36, 30), (39, 36), (39, 42), (36, 45)]
    c.polygon([(x * s, y * s) for x, y in inner], rgb(0xfff2a0))
    return c


def icon_erase(n):
    c = Canvas(n)
    disc(c, n * 0.44, n * 0.46, n * 0.42)
    s = n / 48
    eraser = [(20, 40), (36, 24), (46, 34), (34, 46), (24, 46)]
    c.polygon([(x * s, y * s) for x, y in eraser], rgb(0xe8577a))
    c.polygon([(x * s, y * s) for x, y in [(20, 40), (27, 33), (37, 43), (34, 46), (24, 46)]], rgb(0xf2f2f2))
    c.line(27 * s, 33 * s, 37 * s, 43 * s, 1.0 * s, rgb(0x9a3350))
    return c


def icon_info(n):
    c = Canvas(n)
    disc(c, n * 0.42, n * 0.44, n * 0.4)
    s = n / 48
    c.circle(34 * s, 34 * s, 12 * s, rgb(0x2a6fd0))
    c.circle(34 * s, 34 * s, 10.5 * s, vgrad(24 * s, 44 * s, rgb(0x5aa0ff), rgb(0x1f56b0)))
    c.circle(34 * s, 28.5 * s, 1.8 * s, rgb(0xffffff))
    c.rect(32.4 * s, 31.5 * s, 35.6 * s, 40.5 * s, rgb(0xffffff), radius=0.8 * s)
    return c


def icon_copy(n):
    c = Canvas(n)
    disc(c, n * 0.36, n * 0.36, n * 0.32)
    disc(c, n * 0.62, n * 0.62, n * 0.34, tint=0xb8d8a8)
    return c


def icon_commands(n):
    c = Canvas(n)
    s = n / 48
    c.rect(6 * s, 6 * s, 42 * s, 42 * s, vgrad(6 * s, 42 * s, rgb(0xfdfdfd), rgb(0xd8dee6)), radius=4 * s)
    c.rect(6 * s, 6 * s, 42 * s, 14 * s, rgb(0x3b6fb6), radius=4 * s)
    c.rect(6 * s, 10 * s, 42 * s, 14 * s, rgb(0x3b6fb6))
    for i, y in enumerate((20, 27, 34)):
        c.circle(12 * s, (y + 1.5) * s, 1.6 * s, rgb(0x3b6fb6))
        c.rect(16 * s, y * s, (36 - 6 * (i == 1)) * s, (y + 3) * s, rgb(0x59636e), radius=1 * s)
    c.rect(6 * s, 6 * s, 42 * s, 42 * s, (0, 0, 0, 0))
    return c


def icon_help(n):
    c = Canvas(n)
    s = n / 48
    c.circle(24 * s, 24 * s, 20 * s, rgb(0x1f7a3a))
    c.circle(24 * s, 24 * s, 18.5 * s, vgrad(6 * s, 42 * s, rgb(0x6fd08a), rgb(0x22843f)))
    c.ring(24 * s, 19 * s, 4.5 * s, 8 * s, rgb(0xffffff))
    c.rect(14 * s, 19 * s, 24 * s, 28 * s, (0, 0, 0, 0))
    # redraw: a question mark from an arc, a stem and a dot
    c2 = Canvas(n)
    c2.circle(24 * s, 24 * s, 20 * s, rgb(0x1f7a3a))
    c2.circle(24 * s, 24 * s, 18.5 * s, vgrad(6 * s, 42 * s, rgb(0x6fd08a), rgb(0x22843f)))
    c2.fill(lambda x, y: 16 <= math.hypot(x - 24 * s, y - 19 * s) / s * 2 <= 23 and not (x < 24 * s and y > 19 * s),
            rgb(0xffffff), (0, 0, n, n))
    c2.rect(22.2 * s, 25 * s, 25.8 * s, 31 * s, rgb(0xffffff), radius=0.8 * s)
    c2.circle(24 * s, 35.5 * s, 2.2 * s, rgb(0xffffff))
    return c2


def icon_about(n):
    c = Canvas(n)
    s = n / 48
    c.circle(24 * s, 24 * s, 20 * s, rgb(0x2a5fb0))
    c.circle(24 * s, 24 * s, 18.5 * s, vgrad(6 * s, 42 * s, rgb(0x7db4ff), rgb(0x2a5fb0)))
    c.circle(24 * s, 15 * s, 2.6 * s, rgb(0xffffff))
    c.rect(21.5 * s, 20 * s, 26.5 * s, 35 * s, rgb(0xffffff), radius=1 * s)
    c.rect(19 * s, 33 * s, 29 * s, 36 * s, rgb(0xffffff), radius=1 * s)
    return c


def icon_home(n):
    c = Canvas(n)
    s = n / 24
    c.polygon([(2 * s, 12 * s), (12 * s, 3 * s), (22 * s, 12 * s), (19.5 * s, 12 * s), (12 * s, 5.5 * s),
               (4.5 * s, 12 * s)], rgb(0xc23b22))
    c.rect(5 * s, 11.5 * s, 19 * s, 21 * s, vgrad(11 * s, 21 * s, rgb(0xfdf6e3), rgb(0xe5d8b8)))
    c.rect(10 * s, 14.5 * s, 14 * s, 21 * s, rgb(0x6b4a2b))
    c.rect(15.5 * s, 13.5 * s, 18 * s, 16 * s, rgb(0x7fb2e5))
    return c


def arrow_icon(n, direction, colour=0x2e7bd6):
    """Move-up family: 'up', 'top', 'down', 'bottom'."""
    c = Canvas(n)
    s = n / 16
    fill = vgrad(1 * s, 15 * s, rgb(colour | 0x202020), rgb(colour))
    up = [(8, 2.5), (13.5, 8.5), (10.2, 8.5), (10.2, 13.5), (5.8, 13.5), (5.8, 8.5), (2.5, 8.5)]
    if direction in ("top", "bottom"):
        up = [(8, 4), (13.5, 10), (10.2, 10), (10.2, 14), (5.8, 14), (5.8, 10), (2.5, 10)]
    pts = [(x * s, (y if direction in ("up", "top") else 16 - y) * s) for x, y in up]
    c.polygon(pts, fill)
    if direction == "top":
        c.rect(2.5 * s, 1.2 * s, 13.5 * s, 2.8 * s, rgb(colour))
    if direction == "bottom":
        c.rect(2.5 * s, 13.2 * s, 13.5 * s, 14.8 * s, rgb(colour))
    return c


def icon_remove(n):
    c = Canvas(n)
    s = n / 16
    c.line(4 * s, 4 * s, 12 * s, 12 * s, 2.6 * s, rgb(0xd23a2a))
    c.line(12 * s, 4 * s, 4 * s, 12 * s, 2.6 * s, rgb(0xd23a2a))
    return c


def icon_add(n):
    c = Canvas(n)
    s = n / 16
    c.rect(1.5 * s, 2.5 * s, 11.5 * s, 12.5 * s, rgb(0x2b3440), radius=1.2 * s)
    c.polygon([(5 * s, 5 * s), (5 * s, 10 * s), (9 * s, 7.5 * s)], rgb(0xffc83d))
    c.circle(11.5 * s, 11.5 * s, 4.2 * s, rgb(0x1f8a3c))
    c.rect(10.8 * s, 8.9 * s, 12.2 * s, 14.1 * s, rgb(0xffffff))
    c.rect(8.9 * s, 10.8 * s, 14.1 * s, 12.2 * s, rgb(0xffffff))
    return c


def icon_clear(n):
    c = Canvas(n)
    s = n / 16
    c.rect(2 * s, 1.5 * s, 12 * s, 14.5 * s, rgb(0x8a96a3), radius=1 * s)
    c.rect(3 * s, 2.5 * s, 11 * s, 13.5 * s, rgb(0xffffff))
    for y in (4.5, 7, 9.5):
        c.rect(4.5 * s, y * s, 9.5 * s, (y + 1) * s, rgb(0xb7c0ca))
    c.line(8 * s, 9 * s, 14.5 * s, 15 * s, 2.2 * s, rgb(0xd23a2a))
    c.line(14.5 * s, 9 * s, 8 * s, 15 * s, 2.2 * s, rgb(0xd23a2a))
    return c


def icon_open(n):
    c = Canvas(n)
    s = n / 16
    c.polygon([(1 * s, 3 * s), (6 * s, 3 * s), (7.5 * s, 4.5 * s), (14 * s, 4.5 * s), (14 * s, 13.5 * s),
               (1 * s, 13.5 * s)], rgb(0xc99a2e))
    c.polygon([(3 * s, 7 * s), (15.5 * s, 7 * s), (13.5 * s, 13.5 * s), (1 * s, 13.5 * s)],
              vgrad(7 * s, 13.5 * s, rgb(0xffe08a), rgb(0xf0b93a)))
    return c


def icon_save(n):
    c = Canvas(n)
    s = n / 16
    c.rect(1.5 * s, 1.5 * s, 14.5 * s, 14.5 * s, rgb(0x2e5fa3), radius=1.2 * s)
    c.rect(4 * s, 1.5 * s, 12 * s, 6 * s, rgb(0xe9eef5))
    c.rect(9.5 * s, 2.3 * s, 11 * s, 5.2 * s, rgb(0x2e5fa3))
    c.rect(3.5 * s, 8.5 * s, 12.5 * s, 14.5 * s, rgb(0xffffff))
    return c


def page_arrow(n, right):
    c = Canvas(n)
    s = n / 32
    pts = [(6, 11), (17, 11), (17, 4), (28, 16), (17, 28), (17, 21), (6, 21)]
    if not right:
        pts = [(32 - x, y) for x, y in pts]
    c.polygon([(x * s, y * s) for x, y in pts], vgrad(4 * s, 28 * s, rgb(0xffe27a), rgb(0xf2a31b)))
    return c


def cursor_hand(n=32):
    c = Canvas(n)
    # finger pointing up, hot spot at its tip (10, 1)
    outline = [(9, 1), (12, 1), (12, 11), (15, 10), (18, 11), (21, 12), (23, 14), (23, 21), (21, 26), (11, 26),
               (4, 18), (4, 16), (6, 15), (9, 17)]
    c.polygon([(x + 0.0, y + 0.0) for x, y in outline], rgb(0x000000))
    inner = [(10, 2.2), (10.8, 2.2), (10.8, 12.8), (13.5, 11.4), (15.5, 12.4), (18, 12.4), (20, 13.2), (21.8, 14.8),
             (21.8, 20.8), (20.2, 24.8), (11.6, 24.8), (5.6, 17.6), (6.6, 16.6), (10, 19.2)]
    c.polygon(inner, rgb(0xffffff))
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    icons = {
        "morvell.ico": (icon_app, (16, 32, 48)),
        "add.ico": (icon_add, (16,)),
        "help.ico": (icon_help, (48,)),
        "movedown.ico": (lambda n: arrow_icon(n, "down"), (16,)),
        "moveup.ico": (lambda n: arrow_icon(n, "up"), (16,)),
        "movetop.ico": (lambda n: arrow_icon(n, "top"), (16,)),
        "movebottom.ico": (lambda n: arrow_icon(n, "bottom"), (16,)),
        "remove.ico": (icon_remove, (16,)),
        "burn.ico": (icon_burn, (48,)),
        "commands.ico": (icon_commands, (48,)),
        "clear.ico": (icon_clear, (16,)),
        "save.ico": (icon_save, (16,)),
        "open.ico": (icon_open, (16,)),
        "home.ico": (icon_home, (24,)),
        "about.ico": (icon_about, (48,)),
        "erase.ico": (icon_erase, (48,)),
        "discinfo.ico": (icon_info, (48,)),
        "copydisc.ico": (icon_copy, (48,)),
    }
    for name, (draw, sizes) in icons.items():
        write_icon(os.path.join(out, name), [draw(n) for n in sizes])
    write_icon(os.path.join(out, "hand.cur"), [cursor_hand()], cursor_hotspot=(10, 1))
    right, left = page_arrow(32, True), page_arrow(32, False)
    write_bmp(os.path.join(out, "arrowright.bmp"), right)
    write_bmp(os.path.join(out, "arrowright-mask.bmp"), right, mask=True)
    write_bmp(os.path.join(out, "arrowleft.bmp"), left)
    write_bmp(os.path.join(out, "arrowleft-mask.bmp"), left, mask=True)


if __name__ == "__main__":
    main()
