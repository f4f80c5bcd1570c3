#!/usr/bin/env python3
"""Draws the frame demo's toolbar bitmap: six 16 x 15 buttons on the light grey that the
toolbar takes as transparent (24-bit BMP, bottom-up rows)."""
import struct
import sys

W, H, N = 16, 15, 6
GREY = (192, 192, 192)
COLOURS = [(0, 0, 160), (0, 128, 0), (160, 0, 0), (128, 0, 128), (0, 128, 128), (96, 96, 0)]


def pixel(button, x, y):
    c = COLOURS[button]
    if button == 0:  # new: a page
        return c if 3 <= x <= 12 and 1 <= y <= 13 and (x in (3, 12) or y in (1, 13)) else GREY
    if button == 1:  # open: a folder
        return c if 2 <= x <= 13 and 4 <= y <= 12 else GREY
    if button == 2:  # save: a disk
        return c if 2 <= x <= 13 and 2 <= y <= 13 and not (5 <= x <= 10 and 2 <= y <= 6) else GREY
    if button == 3:  # a circle
        return c if (x - 7.5) ** 2 + (y - 7) ** 2 <= 30 else GREY
    if button == 4:  # a cross
        return c if abs(x - 7.5) < 1.6 or abs(y - 7) < 1.6 else GREY
    return c if abs(x - y) <= 1 or abs(x + y - 14) <= 1 else GREY  # an X


def main(path):
    width = W * N
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(H)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x // W, x % W, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    image = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, H, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "toolbar.bmp")
