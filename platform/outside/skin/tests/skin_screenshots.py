#!/usr/bin/python3
"""Screenshots of the test dialog in each skin (and without one), with the skin menu open,
on a private Xvfb display; each picture must show the skin's dialog colour over much of it and
its menu colour, so a skin that does not take effect fails.

    skin_screenshots.py <skin_demo> <skins folder> <output folder>

Saves <output folder>/skin-<name>.png. Without Xvfb the test is skipped (exit 77)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

TESTING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "testing")
sys.path.insert(0, TESTING)
from program_smoke import PrivateDisplay  # noqa: E402


def colours(skin_file):
    """The [Dialog] colours of a skin file as RGB tuples, by lower-case name."""
    found = {}
    section = None
    with open(skin_file, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            m = re.match(r"\[(.*)\]$", line)
            if m:
                section = m.group(1).lower()
                continue
            m = re.match(r"(\w+)\s*=\s*#([0-9A-Fa-f]{6})$", line)
            if section == "dialog" and m:
                v = int(m.group(2), 16)
                found[m.group(1).lower()] = (v >> 16, (v >> 8) & 0xFF, v & 0xFF)
    return found


def share(image, rgb):
    pixels = image.getdata()
    return sum(1 for p in pixels if p[:3] == rgb) / len(pixels)


def main():
    demo, skins, out = sys.argv[1:4]
    if not (shutil.which("Xvfb") and shutil.which("xauth")):
        print("skin_screenshots: no Xvfb, skipped")
        return 77
    from PIL import Image

    os.makedirs(out, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        screen = PrivateDisplay(work)
        try:
            env = dict(os.environ, **screen.environment())
            env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(TESTING, "lsan.supp"))
            for skin in ["none", "devior.smf", "x-plus.smf", "kromo.smf"]:
                name = "skin-" + skin.replace(".smf", "") + ".png"
                shot = os.path.join(out, name)
                if os.path.exists(shot):
                    os.remove(shot)
                subprocess.run([demo, skin, shot], env=env, timeout=60, check=True)
                image = Image.open(shot).convert("RGB")
                if skin == "none":
                    continue
                c = colours(os.path.join(skins, skin))
                face, menu = share(image, c["face"]), share(image, c["controlface"])
                print(f"{name}: {image.size[0]}x{image.size[1]}, dialog colour {face:.0%}, menu and field colour {menu:.0%}")
                if face < 0.2 or menu < 0.03:
                    failures.append(name)
        finally:
            screen.close()
    if failures:
        print("not skinned:", ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
