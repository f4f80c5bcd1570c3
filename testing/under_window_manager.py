#!/usr/bin/python3
"""Runs a command on a private X server (Xvfb) with a window manager (openbox), for the tests of
what a real desktop does to windows: stacking, decorations, withdrawal and focus.

    under_window_manager.py [--work <folder>] -- <command> [arguments...]

The command sees DISPLAY, XAUTHORITY, QT_QPA_PLATFORM=xcb and SUITE_WINDOW_MANAGER=openbox and
its status is this script's. Without Xvfb, xauth, openbox or xdotool (scripts/setup installs
them) it ends with status 77, which ctest counts as skipped.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
SKIP = 77
WM_LIMIT = 30  # seconds for the window manager to take the screen


class WindowManager:
    """openbox on the display, with settings of its own (none of the user's)."""

    def __init__(self, screen, work):
        env = dict(os.environ)
        env.update(screen.environment())
        env["XDG_CONFIG_HOME"] = os.path.join(work, "wm-config")
        os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
        self.log = os.path.join(work, "openbox.log")
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(self.log, "w"))
        check = screen.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        deadline = time.monotonic() + WM_LIMIT
        while not screen.x.screen().root.get_full_property(check, 0):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("openbox did not start")
            time.sleep(0.1)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def available():
    return all(shutil.which(p) for p in ("Xvfb", "xauth", "openbox", "xdotool", "xprop", "xwininfo"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    if not available():
        print("under_window_manager: Xvfb, xauth, openbox, xdotool and x11-utils are installed by scripts/setup")
        return SKIP
    from program_smoke import PrivateDisplay

    work = args.work or tempfile.mkdtemp(prefix="under-wm-")
    os.makedirs(work, exist_ok=True)
    screen = PrivateDisplay(work)
    wm = None
    try:
        wm = WindowManager(screen, work)
        env = dict(os.environ)
        env.update(screen.environment())
        env["SUITE_WINDOW_MANAGER"] = "openbox"
        # Sanitized builds: the leaks of system libraries that the other tests also leave aside.
        here = os.path.dirname(os.path.abspath(__file__))
        env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(here, "lsan.supp"))
        return subprocess.call(command, env=env)
    finally:
        if wm:
            wm.close()
        screen.close()
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
