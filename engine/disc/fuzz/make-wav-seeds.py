#!/usr/bin/env python3
"""Writes the seeds of the wav_header fuzz target into wav/: small WAVE files of the kinds
the header test meets (plain CD audio, an extra chunk before the data, other formats, a
truncated data chunk)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wav")


def wave(channels=2, rate=44100, bits=16, fmt_tag=1, frames=588, extra=b"", data_len=None, fmt_extra=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * block, block, bits) + fmt_extra
    data = bytes((i * 7) & 0xFF for i in range(frames * block))
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra
    body += b"data" + struct.pack("<I", len(data) if data_len is None else data_len) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chunk(name, payload):
    return name + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")


SEEDS = {
    "cd-audio.wav": wave(),
    "list-chunk.wav": wave(extra=chunk(b"LIST", b"INFOISFT\x05\0\0\0fuzz\0")),
    "mono-8bit.wav": wave(channels=1, bits=8),
    "48k.wav": wave(rate=48000),
    "extensible.wav": wave(fmt_tag=0xFFFE, fmt_extra=struct.pack("<H", 0)),
    "data-too-long.wav": wave(frames=4, data_len=0x7FFFFFF0),
    "odd-chunk.wav": wave(extra=chunk(b"junk", b"abc")),
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
