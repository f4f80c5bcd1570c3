#!/usr/bin/env python3
"""The colour button's pipette on a real X server: Xvfb on a free display, pipette_peer
showing a colour button and a window of one colour, xdotool pressing the button and dragging
the pointer onto that window. The button must end with that window's colour.

    pipette_drag.py PEER [SCREENSHOT]

Exit 0 when it does; 77 (skipped) without Xvfb or xdotool.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    peer = sys.argv[1]
    shot = sys.argv[2] if len(sys.argv) > 2 else None
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("Xvfb and xdotool are installed by scripts/setup")
        return 77
    read_fd, write_fd = os.pipe()
    # -noreset: the server does not start over when the screenshot run, its last client, leaves.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-noreset", "-screen", "0",
                             "640x480x24"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    try:
        display = ":" + os.read(read_fd, 32).decode().strip()
        home = tempfile.mkdtemp()
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=home)
        env.pop("XAUTHORITY", None)
        if shot:
            os.makedirs(os.path.dirname(os.path.abspath(shot)), exist_ok=True)
            subprocess.run([peer, "shot", shot], env=env, timeout=60, check=True)
        app = subprocess.Popen([peer, "drag"], env=env, stdout=subprocess.PIPE, text=True)
        try:
            words = app.stdout.readline().split()
            if not words or words[0] != "ready":
                print("the peer did not start:", words)
                return 1
            bx, by, sx, sy = (int(w) for w in words[1:5])

            def xdotool(*args):
                subprocess.run(["xdotool", *map(str, args)], env=env, check=True, timeout=30)

            xdotool("mousemove", bx, by)
            time.sleep(0.2)
            xdotool("mousedown", 1)
            time.sleep(0.3)
            for i in range(1, 11):
                xdotool("mousemove", bx + (sx - bx) * i // 10, by + (sy - by) * i // 10)
                time.sleep(0.05)
            time.sleep(0.3)
            xdotool("mouseup", 1)
            line = app.stdout.readline().strip()
            app.wait(timeout=30)
        finally:
            if app.poll() is None:
                app.kill()
        print(line)
        return 0 if line == "colour 0C2238" else 1
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
