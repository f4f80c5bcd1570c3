#!/usr/bin/python3
"""Window places across starts, as a user meets them under a window manager (openbox on a
private Xvfb): each program is started, its main window moved so that its frame stands at
400,300, closed with its close box and started twice more.

    window_places.py <program>... [--work <folder>]

The label designer keeps its place: it comes back at 400,300 both times (its floating Object
Properties bar too, where it was left), and its first start is at the default 30,30. The three
burners keep no place: each comes back where it first showed, every time, with its frame on
the screen. Programs are named by their files (zelvane, tessaly, cantrel, morvell) and run
from private copies of their folders. Ends with 77 (skipped) without Xvfb or openbox.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import desktop_programs as dp  # noqa: E402

MOVED = (400, 300)
BAR = "Object Properties"
BAR_MOVED = (700, 600)
TIP = "Tip of the Day"


def check(failures, what, seen, expected):
    print(f"  {what}: {seen}" + ("" if seen == expected else f", expected {expected}"))
    if seen != expected:
        failures.append(f"{what}: {seen}, expected {expected}")


def places(desktop, program, work, failures):
    name = os.path.basename(program)
    title = dp.TITLES[name]
    copy = dp.copy_program(program, os.path.join(work, name, "program"))
    run = os.path.join(work, name, "run")
    print(f"{name}:")
    first = bar_first = None
    for start in range(3):
        p = dp.Program(desktop, copy, run)
        try:
            w = p.window(title)
            if name == "zelvane":
                p.dismiss(TIP)
            corner = desktop.outer_corner(w)
            bar = p.window(BAR, exact=True) if name == "zelvane" else None
            if start == 0:
                first = corner
                bar_first = bar and desktop.outer_corner(bar)
                if name == "zelvane":
                    check(failures, f"{name} first start", corner, (30, 30))
                    check(failures, f"{name} {BAR} first start", bar_first, (250, 300))
                elif min(corner) < 0:
                    failures.append(f"{name}: its frame starts off the screen at {corner}")
            elif name == "zelvane":
                check(failures, f"{name} start {start + 1}", corner, MOVED)
                check(failures, f"{name} {BAR} start {start + 1}", desktop.outer_corner(bar), BAR_MOVED)
            else:
                check(failures, f"{name} start {start + 1}", corner, first)
            desktop.move_outer(w, *MOVED)
            check(failures, f"{name} moved", desktop.outer_corner(w), MOVED)
            if bar:
                desktop.move_outer(bar, *BAR_MOVED)
            status = p.close(w)
            if status != 0:
                failures.append(f"{name} ended with status {status}:\n{p.output()}")
        finally:
            p.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--work")
    args = parser.parse_args()
    return dp.check_programs("window_places", args.programs, args.work, places)


if __name__ == "__main__":
    sys.exit(main())
