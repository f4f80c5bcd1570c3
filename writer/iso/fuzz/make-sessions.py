#!/usr/bin/env python3
# Writes the seeds of the session-import fuzz target: ISO 9660 sessions with Joliet and Rock
# Ridge made by xorriso, as the target reads them (from the primary volume descriptor on:
# block 16 is the input's first block; trailing zero blocks left off).
#   sessions/tree       folders three deep, a long and an accented name, an empty file
#   sessions/many       forty empty files in one folder (directory records over two blocks)
#   sessions/cycle      the tree's "sub" folder record pointing back at the root's extent, in
#                       the ISO 9660 and the Joliet tree: a loop no import may follow
import os
import shutil
import struct
import subprocess
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
BLOCK = 2048


def make_iso(fill):
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        os.makedirs(root)
        fill(root)
        iso = os.path.join(work, "x.iso")
        subprocess.run(["xorriso", "-as", "mkisofs", "-J", "-R", "-V", "FUZZ", "-no-pad", "-o", iso, root],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return open(iso, "rb").read()


def tree(root):
    os.makedirs(os.path.join(root, "sub", "deeper", "deepest"))
    open(os.path.join(root, "a.txt"), "w").write("a\n")
    open(os.path.join(root, "sub", "b.txt"), "w").write("bb\n")
    open(os.path.join(root, "sub", "deeper", "deepest", "c.txt"), "w").write("ccc\n")
    open(os.path.join(root, "sub", "a name longer than the thirty-one ISO characters.txt"), "w").write("l\n")
    open(os.path.join(root, "caf\u00e9.txt"), "w").write("e\n")
    open(os.path.join(root, "empty"), "w").close()


def many(root):
    os.makedirs(os.path.join(root, "folder"))
    for i in range(40):
        open(os.path.join(root, "folder", "file-with-a-longer-name-%02d.txt" % i), "w").close()


def seed(image):
    image = image[16 * BLOCK:]
    while image.endswith(b"\0" * BLOCK):
        image = image[:-BLOCK]
    return image


def records(image, lba, size):
    at = lba * BLOCK
    end = at + size
    while at < end:
        length = image[at]
        if length == 0:  # the rest of the block is padding
            at = (at // BLOCK + 1) * BLOCK
            continue
        yield at, image[at + 33:at + 33 + image[at + 32]]
        at += length


def loop_back(image, descriptor, name):
    """Points the root's folder `name` at the root's own extent, in the tree of `descriptor`."""
    root = descriptor * BLOCK + 156
    lba, size = struct.unpack_from("<I", image, root + 2)[0], struct.unpack_from("<I", image, root + 10)[0]
    for at, found in records(image, lba, size):
        if found == name:
            struct.pack_into("<I", image, at + 2, lba)
            struct.pack_into(">I", image, at + 6, lba)
            struct.pack_into("<I", image, at + 10, size)
            struct.pack_into(">I", image, at + 14, size)
            return
    raise SystemExit("no folder %r" % name)


os.makedirs(os.path.join(here, "sessions"), exist_ok=True)
plain = make_iso(tree)
open(os.path.join(here, "sessions", "tree"), "wb").write(seed(plain))
open(os.path.join(here, "sessions", "many"), "wb").write(seed(make_iso(many)))
looped = bytearray(plain)
loop_back(looped, 16, b"SUB")
loop_back(looped, 17, "sub".encode("utf-16-be"))
open(os.path.join(here, "sessions", "cycle"), "wb").write(seed(bytes(looped)))
