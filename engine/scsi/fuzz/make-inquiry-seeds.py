#!/usr/bin/env python3
# Writes the seeds of the device-scan fuzz target into inquiry/: byte 0 the four drives'
# device types, then their INQUIRY answers in the scripted drive's form (ScriptedDrive.h).
# Recorders the drive tables know and do not know, a CD-ROM drive, names padded with blanks,
# full-length names with no blank, a short answer, a failed INQUIRY.
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "inquiry")
os.makedirs(out, exist_ok=True)


def inquiry(kind, vendor, product, revision, length=36):
    data = bytes([kind, 0x80, 2, 2, 31, 0, 0, 0]) + vendor.ljust(8).encode("latin-1") \
        + product.ljust(16).encode("latin-1") + revision.ljust(4).encode("latin-1")
    return data[:length]


def answer(kind, data):
    return bytes([kind]) + struct.pack(">H", len(data)) + data


# Types, two bits a drive: 0 CD-ROM, 1 write-once, 2 direct access, 3 none.
seeds = {
    "known-recorders": (0b00000100, [inquiry(5, "PLEXTOR", "CD-R   PX-W4012A", "1.01"),
                                      inquiry(4, "YAMAHA", "CRW4416S", "1.0j"),
                                      inquiry(5, "TOSHIBA", "DVD-ROM SD-M1612", "1004"),
                                      inquiry(5, "SONY", "CD-ROM CDU920S", "1.1")]),
    "unknown-and-disk": (0b00100000, [inquiry(5, "ACME", "BURNER 52X", "0.1"),
                                       inquiry(5, "NONAME", "", ""),
                                       inquiry(0, "ATA", "HARD DISK", "A1B2"),
                                       inquiry(5, "X", "Y", "Z")]),
    "full-names-short-answer": (0, [inquiry(5, "ABCDEFGH", "0123456789ABCDEF", "WXYZ"),
                                     inquiry(5, "PLEXTOR", "CD-R", "", length=20),
                                     inquiry(0x65, "\xe9\xe8", "\x00\x01 ", "  "),
                                     inquiry(5, "", "", "", length=0)]),
}
for name, (types, answers) in seeds.items():
    data = bytes([types]) + b"".join(answer(0, a) for a in answers)
    open(os.path.join(out, name), "wb").write(data)
sense = bytes([0x70, 0, 5, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x25, 0, 0, 0, 0, 0])
open(os.path.join(out, "failed-inquiry"), "wb").write(
    bytes([0]) + answer(1, sense) + answer(2, b"") + answer(0, inquiry(5, "TEAC", "CD-R55S", "1.0E")))
