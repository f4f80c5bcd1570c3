#!/usr/bin/env python3
"""The view's clipboard against xclip on a private Xvfb: the object list the view places is
the independent writer's bytes, and pastes back in another instance as its objects; text and a
picture another program places paste as a text and an image object. Everything runs on two
processors kept busy by four busy loops, as on a small machine with other work: each paste
must work the first time.
Run: view_clipboard_xclip.py <peer program> <fixture>
"""
import shutil
import subprocess
import sys

from private_display import busy, png, report, start_xvfb, stop



def offer(env, kind, data):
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


def pastes(peer, fixture, env):
    """The failures of the copies and pastes."""
    failures = []

    def check(what, got, want):
        if got != want:
            failures.append(f"{what}: got {got!r}, want {want!r}")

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
    check("pasted objects", run.stdout.decode(), "CShape 1000 0000ff\nCShape 3000 ff0000\nCShape 5000 00ff00\n")
    copier.stdin.close()
    check("copy exit", copier.wait(timeout=20), 0)

    # xclip places text, then a picture; the view pastes each.
    for kind, data, want in (("UTF8_STRING", "Grüße, Side A".encode(), "CText Grüße, Side A\n"),
                             ("image/png", png(3, 2, (255, 0, 0)), "CImage\n")):
        xclip = offer(env, kind, data)
        run = subprocess.run([peer, "paste"], env=env, capture_output=True, timeout=60)
        check(kind + " paste exit", run.returncode, 0)
        check("pasted " + kind, run.stdout.decode(), want)
        xclip.kill()
        xclip.wait()
    return failures


def main():
    peer, fixture = sys.argv[1], sys.argv[2]
    if not shutil.which("Xvfb") or not shutil.which("xclip"):
        print("Xvfb and xclip are installed by scripts/setup; skipped")
        return 0
    with busy():
        xvfb, env = start_xvfb()
        try:
            failures = pastes(peer, fixture, env)
        finally:
            stop(xvfb)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
