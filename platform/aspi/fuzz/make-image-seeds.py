#!/usr/bin/env python3
# Writes the seeds of the simulated-disc image-file fuzz target into image/ (the input format
# is described in ImageFileFuzz.cpp): descriptions of the disc description corpus in made
# slots with either one newer, slots whose header this script writes with a wrong crc, and
# files cut short.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "image")
os.makedirs(out, exist_ok=True)
two = open(os.path.join(here, "disc", "two-sessions"), "rb").read()
blank = open(os.path.join(here, "disc", "blank-cdrw"), "rb").read()


def seed(name, flags, address, blocks, part, text0, text1=None):
    data = bytes([flags]) + struct.pack("<iHB", address, blocks, part) + text0
    if text1 is not None:
        data += b"\0" + text1
    open(os.path.join(out, name), "wb").write(data)


# Slot 1 newer (sequence 2 over 1); the file holds every recorded block.
seed("newer-second-slot", 0b100111, 100, 13700, 0, blank, two)
# Slot 0 newer; the file is cut inside the first track.
seed("cut-short", 0b011011, 0, 4, 200, two, blank)
# One good slot and one without a header; an address before the lead-in.
seed("one-slot", 0b000001, -20000, 0, 0, two, b"sequence 9\nlength 3\ncrc 0\n\nabc")
# A header written here with a wrong crc and a length past the slot's text.
bad = b"CDSUITE SIMULATED DISC 1\nsequence 5\nlength %d\ncrc 1\n\n" % (len(two) + 10) + two
seed("bad-crc-raw", 0b000000, 450, 1, 0, bad, bad)
