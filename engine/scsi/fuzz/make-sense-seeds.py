#!/usr/bin/env python3
"""Writes the seeds of the sense_data fuzz target into corpus/: a target status byte, then the
fixed-format sense bytes drives answer (the cases of a recorder's everyday errors)."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def sense(key, asc, ascq, info=0, valid=False, sksv=b"\0\0\0", length=10):
    b = bytearray(18)
    b[0] = 0xF0 if valid else 0x70
    b[2] = key
    b[3:7] = info.to_bytes(4, "big")
    b[7] = length
    b[12] = asc
    b[13] = ascq
    b[15:18] = sksv
    return bytes([0x02]) + bytes(b)


SEEDS = {
    "not-ready-long-write": sense(2, 0x04, 0x08),
    "medium-error-info": sense(3, 0x11, 0x00, info=1234, valid=True),
    "illegal-field-in-cdb": sense(5, 0x24, 0x00, sksv=b"\xC0\x00\x02"),
    "unit-attention-medium-changed": sense(6, 0x28, 0x00),
    "vendor-busy": sense(9, 0xB8, 0x00),
    "progress": sense(2, 0x04, 0x07, sksv=b"\x80\x40\x00"),
    "short": bytes([0x02, 0x70, 0, 5, 0, 0, 0, 0, 2]),
    "busy-status": bytes([0x08]),
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
