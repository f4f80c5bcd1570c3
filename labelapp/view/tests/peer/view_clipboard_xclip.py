#!/usr/bin/env python3
"""The view's clipboard against xclip on a private Xvfb: the object list the view places is
the independent writer's bytes, and pastes back in another instance as its objects; text and a
picture another program places paste as a text and an image object.
Run: view_clipboard_xclip.py <peer program> <fixture>
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

peer, fixture = sys.argv[1], sys.argv[2]
if not shutil.which("Xvfb") or not shutil.which("xclip"):
    print("Xvfb and xclip are installed by scripts/setup; skipped")
    sys.exit(0)

read_fd, write_fd = os.pipe()
# -noreset: the server does not start over each time its last client leaves (a program that
# connects meanwhile would be refused).
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-noreset", "-screen", "0",
                         "640x480x24"],
                        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(write_fd)
display = b""
while not display.endswith(b"\n"):
    chunk = os.read(read_fd, 16)
    if not chunk:
        sys.exit("Xvfb did not start")
    display += chunk
env = dict(os.environ, DISPLAY=":" + display.decode().strip(), QT_QPA_PLATFORM="xcb")
env.pop("XAUTHORITY", None)
failures = []


def png(width, height, rgb):
    """A small PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def offer(kind, data):
    """xclip owns the clipboard with the data; returns the running xclip."""
    xclip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", kind, "-i"], env=env,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    xclip.stdin.write(data)
    xclip.stdin.close()
    said = b""
    while b"Waiting" not in said:
        chunk = xclip.stdout.read1(64)
        if not chunk:
            sys.exit(f"xclip did not take the clipboard: {said!r}")
        said += chunk
    return xclip


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


try:
    # The view copies; xclip reads the private type.
    copier = subprocess.Popen([peer, "copy"], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    check("copy started", copier.stdout.readline().strip(), b"ready")
    got = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "application/x-cdsuite-format-cf_zvd"],
                         env=env, capture_output=True, timeout=20).stdout
    with open(fixture, "rb") as f:
        check("object list", got, f.read())
    # Another instance pastes the list while the first still holds the clipboard.
    run = subprocess.run([peer, "paste"], env=env, capture_output=True, timeout=60)
    check("paste exit", run.returncode, 0)
    pasted = run.stdout.decode()
    check("pasted objects", pasted, "CShape 1000 0000ff\nCShape 3000 ff0000\nCShape 5000 00ff00\n")
    copier.stdin.close()
    check("copy exit", copier.wait(timeout=20), 0)

    # xclip places text, then a picture; the view pastes each.
    for kind, data, want in (("UTF8_STRING", "Grüße, Side A".encode(), "CText Grüße, Side A\n"),
                             ("image/png", png(3, 2, (255, 0, 0)), "CImage\n")):
        xclip = offer(kind, data)
        run = subprocess.run([peer, "paste"], env=env, capture_output=True, timeout=60)
        check(kind + " paste exit", run.returncode, 0)
        check("pasted " + kind, run.stdout.decode(), want)
        xclip.kill()
        xclip.wait()
finally:
    xvfb.terminate()
    xvfb.wait()

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
