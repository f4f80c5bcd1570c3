#!/usr/bin/python3
"""The view's paste from a clipboard owner that answers as this script tells it, on a private
Xvfb: an owner that answers later than five seconds, one that sends a picture in slow parts,
one that never answers and one that leaves while asked. Each owner prints the targets it was
asked for, so the test also sees how many transfers a paste takes.
Run with Debian's python3 (python3-xlib): view_clipboard_owner.py <peer program>
     view_clipboard_owner.py --owner <mode> [seconds]   (the owner itself, on $DISPLAY)
"""
import os
import shutil
import subprocess
import sys
import time

from private_display import png, report, start_xvfb, stop

PICTURE = png(3, 2, (0, 0, 255))


def owner(mode, seconds):
    """Owns the clipboard with a PNG picture and answers requests for it by `mode`:
    now, late (after `seconds`), parts (INCR, a part every `seconds`), silent, leave."""
    from Xlib import X, Xatom, display
    from Xlib.protocol import event

    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard, targets, incr = (d.intern_atom(n) for n in ("CLIPBOARD", "TARGETS", "INCR"))
    picture = d.intern_atom("image/png")
    window.set_selection_owner(clipboard, X.CurrentTime)
    if d.get_selection_owner(clipboard) != window:
        sys.exit("owner: the clipboard was not taken")
    print("ready", flush=True)

    def answer(request, prop):
        request.requestor.send_event(event.SelectionNotify(
            time=request.time, requestor=request.requestor, selection=request.selection,
            target=request.target, property=prop))
        d.flush()

    parts = []  # what an incremental transfer has left to send: (requestor, property)
    sending = None
    while True:
        e = d.next_event()
        if e.type == X.SelectionClear:
            return
        if e.type == X.PropertyNotify and sending and e.state == X.PropertyDelete \
                and e.window == sending[0] and e.atom == sending[1]:
            time.sleep(seconds)
            piece = parts.pop(0) if parts else b""
            sending[0].change_property(sending[1], picture, 8, piece)
            d.flush()
            if not piece:
                sending = None
            continue
        if e.type != X.SelectionRequest:
            continue
        print("request", d.get_atom_name(e.target), flush=True)
        if e.target == targets:
            e.requestor.change_property(e.property, Xatom.ATOM, 32, [targets, picture])
            answer(e, e.property)
        elif e.target != picture:
            answer(e, X.NONE)
        elif mode == "leave":
            d.close()
            return
        elif mode == "parts":
            step = (len(PICTURE) + 3) // 4
            parts = [PICTURE[i:i + step] for i in range(0, len(PICTURE), step)]
            sending = (e.requestor, e.property)
            e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
            e.requestor.change_property(e.property, incr, 32, [len(PICTURE)])
            answer(e, e.property)
        elif mode != "silent":
            if mode == "late":
                time.sleep(seconds)
            e.requestor.change_property(e.property, picture, 8, PICTURE)
            answer(e, e.property)


if len(sys.argv) > 1 and sys.argv[1] == "--owner":
    owner(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 0)
    sys.exit(0)

peer = sys.argv[1]
try:
    import Xlib  # noqa: F401
except ImportError:
    Xlib = None
if not shutil.which("Xvfb") or not Xlib:
    print("Xvfb and python3-xlib are installed by scripts/setup; skipped")
    sys.exit(77)

xvfb, env = start_xvfb()
failures = []
PATIENCE_MS = 2000
failed = "box Failed to get Clipboard data!\n"

# mode, seconds, pastes, patience of the paste (ms; None: the program's own), what the paste
# prints, the requests the owner sees.
cases = [
    # Later than the five seconds after which Qt's own clipboard gives up.
    ("late", 5.5, 1, None, "CImage\n", ["TARGETS", "image/png"]),
    # Every part within the patience, the whole transfer longer than it.
    ("parts", 0.6, 1, PATIENCE_MS, "CImage\n", ["TARGETS", "image/png"]),
    # Two pastes of one offer: the targets and the picture are asked for once.
    ("now", 0, 2, None, "CImage\nCImage\n", ["TARGETS", "image/png"]),
    # No answer: the paste says so once the patience is over.
    ("silent", 0, 1, PATIENCE_MS, failed, ["TARGETS", "image/png"]),
    # The owner leaves while asked: the paste says so at once, long before the patience.
    ("leave", 0, 1, None, failed, ["TARGETS", "image/png"]),
]
try:
    for mode, seconds, pastes, patience, want, requests in cases:
        what = f"{mode} owner"
        own = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--owner", mode, str(seconds)], env=env,
                               stdout=subprocess.PIPE, text=True)
        if own.stdout.readline().strip() != "ready":
            failures.append(f"{what}: did not start")
            own.kill()
            continue
        paste_env = dict(env)
        if patience:
            paste_env["CDSUITE_TEST_CLIPBOARD_PATIENCE_MS"] = str(patience)
        started = time.monotonic()
        run = subprocess.run([peer, "paste", str(pastes)], env=paste_env, capture_output=True, timeout=120)
        took = time.monotonic() - started
        if run.returncode != 0 or run.stdout.decode() != want:
            failures.append(f"{what}: exit {run.returncode}, pasted {run.stdout.decode()!r}, want {want!r}")
        if mode == "leave" and took > 20:
            failures.append(f"{what}: the paste took {took:.1f} s")
        own.kill()
        asked = [line.split(None, 1)[1] for line in own.communicate()[0].splitlines() if line.startswith("request")]
        if asked != requests:
            failures.append(f"{what}: asked for {asked}, want {requests}")
finally:
    stop(xvfb)
sys.exit(report(failures))
