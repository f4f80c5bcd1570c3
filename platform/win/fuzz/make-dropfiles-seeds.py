#!/usr/bin/env python3
# Writes the seed blocks of the drop-files fuzz target: wide and narrow lists, a list the
# block cuts off, and one whose names start at an odd offset.
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'dropfiles')


def block(names, wide, off=20):
    body = b''
    for n in names:
        body += n.encode('utf-16-le') + b'\0\0' if wide else n.encode() + b'\0'
    body += b'\0\0' if wide else b'\0'
    return struct.pack('<IiiII', off, 3, 4, 0, 1 if wide else 0) + b'\0' * (off - 20) + body


seeds = {
    'wide.bin': block(['/home/u/a.txt', '/tmp/Ünïcode 𝄞.mp3'], True),
    'ansi.bin': block(['C:\\a\\b.iso', 'd.txt'], False),
    'cut.bin': block(['/x/y'], True)[:-5],
    'offset.bin': block(['/odd'], True, off=23),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
