#!/usr/bin/python3
"""Starts the label designer again and again under a window manager (openbox on a private Xvfb)
and requires its main window mapped on the screen every time.

    startup_stress.py <zelvane> [--starts N] [--work <folder>]

`make test` runs a few starts (ctest zelvane_startup_stress); the full check is 50:
    labelapp/app/tests/startup_stress.py build/test/labelapp/zelvane --starts 50
Each start has its own configuration and runtime folders (the first start of a user: the
Tip of the Day comes over the frame). Ends with 77 (skipped) without Xvfb or openbox.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "testing"))

import under_window_manager  # noqa: E402
from desktop_programs import clients  # noqa: E402

MAP_LIMIT = 120  # seconds for the frame to be mapped (a sanitized build on a loaded machine)
TITLE = "Kavora Zelvane"
TIP = "Tip of the Day"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--starts", type=int, default=50)
    parser.add_argument("--work")
    args = parser.parse_args()
    if not under_window_manager.available():
        print("startup_stress: Xvfb, openbox and x11-utils are installed by scripts/setup")
        return under_window_manager.SKIP
    from program_smoke import PrivateDisplay

    work = args.work or tempfile.mkdtemp(prefix="zelvane-stress-")
    os.makedirs(work, exist_ok=True)
    screen = PrivateDisplay(work)
    wm = None
    failures = []
    try:
        wm = under_window_manager.WindowManager(screen, work)
        started = time.monotonic()
        for n in range(1, args.starts + 1):
            run = os.path.join(work, f"start{n}")
            shutil.rmtree(run, ignore_errors=True)
            env = dict(os.environ)
            env.update(screen.environment())
            for d in ("config", "runtime", "cache"):
                os.makedirs(os.path.join(run, d), mode=0o700)
            env.update({"XDG_CONFIG_HOME": os.path.join(run, "config"),
                        "XDG_RUNTIME_DIR": os.path.join(run, "runtime"),
                        "XDG_CACHE_HOME": os.path.join(run, "cache")})
            env.setdefault("LSAN_OPTIONS", "detect_leaks=0")
            log = os.path.join(run, "program.log")
            with open(log, "w") as out:
                process = subprocess.Popen([os.path.abspath(args.program)], env=env, stdout=out,
                                           stderr=subprocess.STDOUT, cwd=run)
            try:
                # Start-up is over when the Tip of the Day shows; the frame must be on the
                # screen then and a moment later.
                deadline = time.monotonic() + MAP_LIMIT
                tip = False
                while not tip and time.monotonic() < deadline and process.poll() is None:
                    tip = any(t == TIP and v for w, t, v in clients(screen.x, process.pid))
                    time.sleep(0.05)
                time.sleep(0.3)
                frame = next((w for w, t, viewable in clients(screen.x, process.pid)
                              if t.endswith(TITLE) and viewable), None)
                if frame is None:
                    shown = [(t, v) for w, t, v in clients(screen.x, process.pid)]
                    failures.append(n)
                    print(f"start {n}: the main window was not mapped; windows {shown}", file=sys.stderr)
                else:
                    shutil.rmtree(run, ignore_errors=True)
            finally:
                process.kill()
                process.wait()
        elapsed = time.monotonic() - started
        print(f"startup_stress: {args.starts - len(failures)} of {args.starts} starts showed the main "
              f"window ({elapsed:.0f} s)")
    finally:
        if wm:
            wm.close()
        screen.close()
        if not args.work and not failures:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
