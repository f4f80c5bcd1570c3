#!/usr/bin/env python3
"""The view's clipboard against xclip on a private Xvfb: the object list the view places is
the independent writer's bytes; text another program places pastes as a text object, and
the view's own list pastes back as its objects.
Run: view_clipboard_xclip.py <peer program> <fixture>
"""
import os
import shutil
import subprocess
import sys
import time

peer, fixture = sys.argv[1], sys.argv[2]
if not shutil.which("Xvfb") or not shutil.which("xclip"):
    print("Xvfb and xclip are installed by scripts/setup; skipped")
    sys.exit(0)

read_fd, write_fd = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-screen", "0", "640x480x24"],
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

    # xclip places text; the view pastes it.
    xclip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i"], env=env,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    xclip.stdin.write("Grüße, Side A".encode())
    xclip.stdin.close()
    said = b""
    deadline = time.time() + 20
    while b"Waiting" not in said and time.time() < deadline:
        said += xclip.stdout.read1(64)
    run = subprocess.run([peer, "paste"], env=env, capture_output=True, timeout=60)
    check("paste exit", run.returncode, 0)
    pasted = run.stdout.decode()
    check("pasted text", pasted, "CText Grüße, Side A\n")
    xclip.kill()
finally:
    xvfb.terminate()
    xvfb.wait()

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
