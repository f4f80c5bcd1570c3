#!/usr/bin/env python3
"""Writes the seeds of the version-resource fuzz target (fuzz/version/): small ELF files, 64-
and 32-bit, with a ".suite_version" section of (query path, value) pairs, and a few damaged
ones (section past the end, no string table, no such section).

    platform/win/fuzz/make-version-seeds.py   (run from anywhere)
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "version")

PAIRS = (b"\\VarFileInfo\\Translation\0" b"040904B0 04070000\0"
         b"\\StringFileInfo\\040904B0\\FileVersion\0" b"4.60\0"
         b"\\StringFileInfo\\040904B0\\ProductName\0" b"ASPI for Linux\0\0")


def elf(bits, sections, shstrndx=None):
    """An ELF file of only a header and `sections` [(name, type, bytes)] behind a null one."""
    names = b"\0" + b"".join(n + b"\0" for n, _, _ in sections) + b".shstrtab\0"
    ehsize, shentsize = (64, 64) if bits == 64 else (52, 40)
    body = b""
    headers = [(0, 0, 0, 0)]  # (name offset, type, offset, size)
    offset = ehsize
    name_at = 1
    for name, kind, data in sections:
        headers.append((name_at, kind, offset, len(data)))
        name_at += len(name) + 1
        body += data
        offset += len(data)
    headers.append((name_at, 3, offset, len(names)))
    body += names
    offset += len(names)
    shoff = offset
    count = len(headers)
    if shstrndx is None:
        shstrndx = count - 1
    ident = b"\x7fELF" + bytes([2 if bits == 64 else 1, 1, 1]) + bytes(9)
    if bits == 64:
        header = ident + struct.pack("<HHIQQQIHHHHHH", 3, 62, 1, 0, 0, shoff, 0, ehsize, 0, 0,
                                     shentsize, count, shstrndx)
        table = b"".join(struct.pack("<IIQQQQIIQQ", n, t, 0, 0, o, s, 0, 0, 1, 0)
                         for n, t, o, s in headers)
    else:
        header = ident + struct.pack("<HHIIIIIHHHHHH", 3, 3, 1, 0, 0, shoff, 0, ehsize, 0, 0,
                                     shentsize, count, shstrndx)
        table = b"".join(struct.pack("<IIIIIIIIII", n, t, 0, 0, o, s, 0, 0, 1, 0)
                         for n, t, o, s in headers)
    return header + body + table


def main():
    os.makedirs(HERE, exist_ok=True)
    version = (b".suite_version", 1, PAIRS)
    seeds = {
        "elf64": elf(64, [version]),
        "elf32": elf(32, [version]),
        "other-section": elf(64, [(b".data", 1, b"\1\2\3\4")]),
        "no-string-table": elf(64, [version], shstrndx=7),
        "odd-translation": elf(64, [(b".suite_version", 1,
                                     b"\\VarFileInfo\\Translation\0" b"0409 zz 040904B0x \0\0")]),
    }
    cut = bytearray(seeds["elf64"])
    struct.pack_into("<Q", cut, 40, len(cut) - 10)  # section headers past the end
    seeds["headers-past-end"] = bytes(cut)
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
