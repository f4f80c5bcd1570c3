#!/usr/bin/env python3
# Writes the seeds of the cdaudio fuzz target into cdaudio/: READ TOC answers (format 0, block
# addresses) in the scripted drive's form (ScriptedDrive.h), each read twice. A data track and
# two audio tracks; a table cut inside an entry; a table whose length field claims more than
# came; no disc (NOT READY sense); a blank disc (the lead-out alone); a command that never
# completes.
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cdaudio")
os.makedirs(out, exist_ok=True)


def toc(entries, claimed=None):
    body = b"".join(struct.pack(">BBBBI", 0, 0x10 | control, number, 0, lba) for control, number, lba in entries)
    length = claimed if claimed is not None else 2 + len(body)
    return struct.pack(">HBB", length, 1, max(1, len(entries) - 1)) + body


def answer(kind, data):
    return bytes([kind]) + struct.pack(">H", len(data)) + data


def sense(key, asc):
    return bytes([0x70, 0, key, 0, 0, 0, 0, 10, 0, 0, 0, 0, asc, 0, 0, 0, 0, 0])


three = toc([(4, 1, 0), (0, 2, 4500), (0, 3, 20000), (0, 0xAA, 33000)])
seeds = {
    "three-tracks": answer(0, three) * 2,
    "cut-entry": answer(0, three[:17]) + answer(0, three),
    "length-claims-more": answer(0, toc([(0, 1, 0), (0, 0xAA, 900)], claimed=800)) * 2,
    "no-disc": answer(1, sense(2, 0x3A)) * 2,
    "blank-disc": answer(0, toc([(0, 0xAA, 0)])) + answer(1, sense(5, 0x24)),
    "never-completes": answer(2, b"") + answer(0, toc([(0, 1, 0x80000000), (0, 0xAA, 5)])),
}
for name, data in seeds.items():
    open(os.path.join(out, name), "wb").write(data)
