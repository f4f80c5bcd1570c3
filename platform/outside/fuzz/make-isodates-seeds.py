#!/usr/bin/env python3
"""Writes the seeds of the date-restamping fuzz target (fuzz/isodates/): a small ISO 9660 file
system made by genisoimage (a folder within a folder, files), its dates set to vcdxbuild's fixed
1978-07-14 stamp, as 2352-byte Mode 2 form 1 sectors the way the imager's BIN holds them
(sync, header, sub-header, user data; EDC and ECC left zero); and the same with one folder's
record pointing back at the root.

    platform/outside/fuzz/make-isodates-seeds.py   (run from anywhere; needs genisoimage)
"""
import os
import struct
import subprocess
import tempfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "isodates")
FIXED_LONG = b"1978071400000000\0"
FIXED_SHORT = bytes([78, 7, 14, 0, 0, 0, 0])


def records(image, extent, size):
    out = []
    for block in range((size + 2047) // 2048):
        base = (extent + block) * 2048
        at = 0
        while at < 2048 and image[base + at]:
            out.append(base + at)
            at += image[base + at]
    return out


def fix_dates(image):
    """The primary descriptor's four dates and every directory record's date of the ISO 9660
    tree, as vcdxbuild writes them; returns the offset of the record of folder A and the end
    of the last block the tree uses."""
    pvd = 16 * 2048
    for at in (813, 830, 847, 864):
        image[pvd + at:pvd + at + 17] = FIXED_LONG
    root = pvd + 156
    image[root + 18:root + 25] = FIXED_SHORT
    pending = [(struct.unpack_from("<I", image, root + 2)[0], struct.unpack_from("<I", image, root + 10)[0])]
    seen = set()
    folder_a = None
    end = 17
    while pending:
        extent, size = pending.pop()
        if extent in seen:
            continue
        seen.add(extent)
        for r in records(image, extent, size):
            image[r + 18:r + 25] = FIXED_SHORT
            length = struct.unpack_from("<I", image, r + 10)[0]
            end = max(end, struct.unpack_from("<I", image, r + 2)[0] + (length + 2047) // 2048)
            name = bytes(image[r + 33:r + 33 + image[r + 32]])
            if image[r + 25] & 2 and name not in (b"\0", b"\1"):
                pending.append((struct.unpack_from("<I", image, r + 2)[0], struct.unpack_from("<I", image, r + 10)[0]))
                if name == b"A":
                    folder_a = r
    return folder_a, end


def bcd(v):
    return (v // 10) << 4 | v % 10


def as_bin(image):
    out = bytearray()
    for lba in range(len(image) // 2048):
        a = lba + 150
        sector = bytes([0] + [0xFF] * 10 + [0]) + bytes([bcd(a // 4500), bcd(a // 75 % 60), bcd(a % 75), 2])
        sector += bytes([0, 0, 8, 0]) * 2 + image[lba * 2048:(lba + 1) * 2048]
        out += sector + bytes(2352 - len(sector))
    return out


def main():
    os.makedirs(HERE, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        tree = os.path.join(tmp, "tree")
        os.makedirs(os.path.join(tree, "a", "b"))
        with open(os.path.join(tree, "readme.txt"), "w") as f:
            f.write("dates\n")
        with open(os.path.join(tree, "a", "b", "deep.txt"), "w") as f:
            f.write("deep\n")
        iso = os.path.join(tmp, "tree.iso")
        subprocess.run(["genisoimage", "-quiet", "-V", "DATES", "-o", iso, tree], check=True)
        image = bytearray(open(iso, "rb").read())
    folder_a, end = fix_dates(image)
    del image[end * 2048:]  # the padding after the files
    with open(os.path.join(HERE, "tree.bin"), "wb") as f:
        f.write(as_bin(image))
    # Folder A's record names the root's extent: the walk meets the root twice.
    root = 16 * 2048 + 156
    image[folder_a + 2:folder_a + 10] = image[root + 2:root + 10]
    with open(os.path.join(HERE, "loop.bin"), "wb") as f:
        f.write(as_bin(image))


if __name__ == "__main__":
    main()
