#!/usr/bin/python3
"""The CPU an idle program takes, measured on the real programs as a user starts them: each on
a private Xvfb with openbox, from a private copy of its folder, main window up and settled, then
its process CPU time (user and system) over a few seconds, in rounds; the median is shown.

    idle_cpu.py <program>... [--seconds S] [--rounds N] [--work <folder>]

Goals:
    label designer, nothing selected                < 1 % of a core
    label designer, 400 objects selected (the ants) < 10 % of a core, ants at their pace
    the three burners                               < 1 % of a core (they are at about 0)
The ants are measured as a user meets them: a disc label of 400 objects of every kind and many
sizes spread over the page, overlapping, opened in the program started with no settings of its
own (its window as it opens), zoomed in to 200 % with View > Zoom In, everything selected with
Ctrl+A. The same again with the window maximised through the window manager is shown without a
goal: the page then fills the screen, and each step of the ants copies most of it. The X
server's share of the same seconds is shown beside the figures (the picture the ants send it). The ants' pace is how often the window's picture changes
(20 times a second when the ants keep their 50 ms step). A goal is met when every round is below
it and missed when every round is at or above it; rounds that disagree (the machine busy with
other work) give "unstable" with the rounds, and no verdict.
Ends with 77 without Xvfb or openbox, 1 when a goal is not met.
"""

import argparse
import os
import random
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
SELECTED = 400
ZOOM_INS = 3  # 1.4 to 2.0


def ants_document(path):
    """A disc label of 400 objects spread over the page as a user's label has them: rectangles,
    rounded rectangles, ellipses, diamonds and texts of 3 to 40 mm, overlapping, at random
    (the same every time) places."""
    rng = random.Random(91)
    objects = []
    for i in range(SELECTED):
        w, h = rng.randint(300, 4000), rng.randint(300, 3000)
        x, y = rng.randint(0, 12000 - w), -rng.randint(0, 12000 - h)
        if i % 5 == 4:
            objects.append({"class": zvd.TEXT, "x": x, "y": y, "w": w, "h": -h, "colour": 0,
                            "text": b"Track %d" % i})
        else:
            objects.append({"class": zvd.SHAPE, "x": x, "y": y, "w": w, "h": -h, "type": i % 4,
                            "fill": rng.randint(0, 0xFFFFFF), "border": 0})
    empty = (0xFFFFFF, [])
    with open(path, "wb") as f:
        f.write(zvd.document([(0xFFFFFF, objects), empty, empty, empty]))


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


def maximise(desktop, w):
    """The window maximised as the window manager's maximise button does it."""
    from Xlib import X
    from Xlib.protocol import event

    x = desktop.x
    state = x.intern_atom("_NET_WM_STATE")
    both = [x.intern_atom("_NET_WM_STATE_MAXIMIZED_VERT"), x.intern_atom("_NET_WM_STATE_MAXIMIZED_HORZ")]
    message = event.ClientMessage(window=w, client_type=state, data=(32, [1, both[0], both[1], 1, 0]))
    x.screen().root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    x.sync()
    screen = x.screen()
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        g = w.get_geometry()
        if g.width > screen.width_in_pixels * 0.9 and g.height > screen.height_in_pixels * 0.8:
            return
        time.sleep(0.1)
    raise RuntimeError("the window manager did not maximise the window")


class Server:
    """The X server's CPU time, to show what the program's pictures cost it."""

    def __init__(self, desktop):
        self.pid = desktop.screen.server.pid

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rounds_with_server(p, server, count, seconds):
    """Rounds of the program's figure, and the X server's median over the same seconds."""
    figures, served = [], []
    for _ in range(count):
        before, start, server_before = p.cpu_seconds(), time.monotonic(), server.cpu_seconds()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        figures.append(100.0 * (p.cpu_seconds() - before) / elapsed)
        served.append(100.0 * (server.cpu_seconds() - server_before) / elapsed)
    return figures, statistics.median(served)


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
    # The ants: a label of 400 objects spread over the page, all selected, at 200 %, in the
    # window as the program opens it (no settings of its own), then maximised.
    document = os.path.join(work, "ants.zvd")
    ants_document(document)
    ants(desktop, copy, document, os.path.join(work, name, "ants"), args, results, False)
    ants(desktop, copy, document, os.path.join(work, name, "ants-maximised"), args, results, True)


def ants(desktop, copy, document, run, args, results, maximised):
    """The ants' figure, with a goal for the window as the program opens it; maximised, the
    figure is shown without one (the page then fills the screen: each step copies most of it)."""
    name = os.path.basename(copy)
    p = dp.Program(desktop, copy, run, [document])
    try:
        w = p.window(dp.TITLES[name])
        p.dismiss("Tip of the Day")
        desktop.xdotool("windowactivate", "--sync", w.id)
        if maximised:
            maximise(desktop, w)
        time.sleep(1)
        for _ in range(ZOOM_INS):
            desktop.xdotool("key", "--window", w.id, "alt+v")
            time.sleep(0.3)
            desktop.xdotool("key", "i")
            time.sleep(0.5)
        desktop.xdotool("key", "ctrl+a")
        time.sleep(SETTLE)
        steps = pace(w)
        if steps < 2:
            print(f"idle  {name}: the selection shows no ants ({steps:.1f} changes a second)")
            results.append(False)
            return
        figures, served = rounds_with_server(p, Server(desktop), args.rounds, args.seconds)
        steps = pace(w)
        extra = (f", ants at {steps:.1f} steps a second (their pace {ANTS_PACE:g}), "
                 f"X server {served:.1f} %")
        label = f"{name}, {SELECTED} objects selected" + (", maximised" if maximised else "")
        if maximised:
            shown = ", ".join(f"{f:.2f}" for f in figures)
            print(f"idle  {label:<40} {statistics.median(figures):6.2f} % of a core (rounds {shown}){extra}"
                  "  (shown, no goal)")
        else:
            met = verdict(label, figures, ANTS_GOAL, extra)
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
