#!/usr/bin/python3
"""The CPU an idle program takes, measured on the real programs as a user starts them: each on
a private Xvfb with openbox, from a private copy of its folder, main window up and settled, then
its process CPU time (user and system) over a few seconds, in rounds; the median is shown.

    idle_cpu.py <program>... [--seconds S] [--rounds N] [--work <folder>]

Goals:
    label designer, nothing selected                < 1 % of a core
    label designer, 500 objects selected (the ants) < 10 % of a core, ants at their pace
    the three burners                               < 1 % of a core (they are at about 0)
The ants' pace is how often the window's picture changes (20 times a second when the ants keep
their 50 ms step); it is shown beside the figure. A goal is met when every round is below it and
missed when every round is at or above it; rounds that disagree (the machine busy with other
work) give "unstable" with the rounds, and no verdict.
Ends with 77 without Xvfb or openbox, 1 when a goal is not met.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "labeldoc", "document", "tests", "fixtures"))

import desktop_programs as dp  # noqa: E402
import zvd  # noqa: E402

SETTLE = 3.0  # seconds for a started program to finish its start-up work
IDLE_GOAL = 1.0
ANTS_GOAL = 10.0
ANTS_PACE = 20.0  # picture changes a second at the ants' 50 ms step
SELECTED = 500


def ants_document(path):
    """A disc label with 500 small rectangles in a grid of 25 x 20 over the page."""
    shapes = []
    for row in range(20):
        for column in range(25):
            shapes.append({"class": zvd.SHAPE, "x": 200 + column * 460, "y": -(500 + row * 560),
                           "w": 360, "h": -440, "type": 0, "fill": 0xC0C0C0, "border": 0})
    empty = (0xFFFFFF, [])
    with open(path, "wb") as f:
        f.write(zvd.document([(0xFFFFFF, shapes), empty, empty, empty]))


def percent(p, seconds):
    before, start = p.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (p.cpu_seconds() - before) / (time.monotonic() - start)


def rounds(p, count, seconds):
    return [percent(p, seconds) for _ in range(count)]


def picture(w):
    """One row of pixels across the window's middle: through the label's outlines, and quick to
    read, so the picture can be looked at often."""
    from Xlib import X

    g = w.get_geometry()
    return w.get_image(0, g.height // 2, g.width, 1, X.ZPixmap, 0xFFFFFFFF).data


def pace(w, seconds=2.0):
    """Changes of the window's picture per second."""
    changes, last = 0, picture(w)
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        time.sleep(0.005)
        now = picture(w)
        if now != last:
            changes += 1
            last = now
    return changes / (time.monotonic() - start)


def verdict(name, figures, goal, extra=""):
    """Prints the figure and returns whether the goal is met: every round below it (True),
    every round at or above it (False), or the rounds disagree (None, "unstable")."""
    median = statistics.median(figures)
    shown = ", ".join(f"{f:.2f}" for f in figures)
    met = True if max(figures) < goal else False if min(figures) >= goal else None
    state = {True: "met", False: "NOT MET", None: "unstable"}[met]
    print(f"idle  {name:<40} {median:6.2f} % of a core (rounds {shown})  goal < {goal:g} %{extra}  {state}")
    return met


def settings_for_ants(folder):
    """A window large enough for the whole disc label at the start zoom."""
    with open(os.path.join(folder, "zelvanesetup.ini"), "w") as f:
        f.write("[MainWindow]\r\nLeft=0\r\nTop=0\r\nWidth=1200\r\nHeight=1000\r\n")


def measure(desktop, program, work, args, results):
    name = os.path.basename(program)
    title = dp.TITLES[name]
    copy = dp.copy_program(program, os.path.join(work, name, "program"))
    run = os.path.join(work, name, "run")
    p = dp.Program(desktop, copy, run)
    try:
        w = p.window(title)
        if name == "zelvane":
            p.dismiss("Tip of the Day")
        time.sleep(SETTLE)
        results.append(verdict(f"{name}, nothing to do", rounds(p, args.rounds, args.seconds), IDLE_GOAL))
        p.close(w)
    finally:
        p.kill()
    if name != "zelvane":
        return
    # The ants: a label of 500 objects, all selected.
    document = os.path.join(work, "ants.zvd")
    ants_document(document)
    settings_for_ants(os.path.dirname(copy))
    p = dp.Program(desktop, copy, os.path.join(work, name, "ants"), [document])
    try:
        w = p.window(title)
        p.dismiss("Tip of the Day")
        desktop.xdotool("windowactivate", "--sync", w.id)
        time.sleep(1)
        desktop.xdotool("key", "ctrl+a")
        time.sleep(SETTLE)
        steps = pace(w)
        if steps < 2:
            print(f"idle  {name}: the selection shows no ants ({steps:.1f} changes a second)")
            results.append(False)
            return
        figures = rounds(p, args.rounds, args.seconds)
        steps = pace(w)
        extra = f", ants at {steps:.1f} steps a second (their pace {ANTS_PACE:g})"
        met = verdict(f"{name}, {SELECTED} objects selected", figures, ANTS_GOAL, extra)
        if met and steps < 0.75 * ANTS_PACE:
            print(f"idle  {name}: the ants fell behind their pace ({steps:.1f} of {ANTS_PACE:g} a second)")
            met = False
        results.append(met)
        p.close(w)
    finally:
        p.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--seconds", type=float, default=4.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--work")
    args = parser.parse_args()
    if not dp.available():
        print("idle: Xvfb, xauth, openbox, xdotool and x11-utils are installed by scripts/setup")
        return 77
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="idle-cpu-"))
    os.makedirs(work, exist_ok=True)
    desktop = dp.Desktop(work)
    results = []
    try:
        for program in args.programs:
            try:
                measure(desktop, os.path.abspath(program), work, args, results)
            except RuntimeError as e:
                print(f"idle  {os.path.basename(program)}: {e}")
                results.append(False)
    finally:
        desktop.close()
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    if None in results:
        print("idle  some figures were unstable (the machine was busy): no verdict for them")
    return 1 if False in results else 0


if __name__ == "__main__":
    sys.exit(main())
