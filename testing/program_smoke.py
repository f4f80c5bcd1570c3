#!/usr/bin/python3
"""Starts one of the suite's programs, waits for its main window, takes a screenshot and
closes the window the way a user does (the close box); the program must then end cleanly.

    program_smoke.py <program> --title <main window title> --screenshot <png> --work <folder>
                     [--scene label|layout|tracks|movies]

With --scene the main window is brought to a usable size and given some work before the
screenshot, as a user would (scripts/update-screenshots): "label" applies a shipped layout to
the label designer's disc and places a stamp on it; "layout" pastes a folder of files into the
data-disc burner's layout; "tracks" adds music files to the audio-CD burner's track list
through its file dialog; "movies" opens a list file of VCD movies in the S/VCD burner. The
files the scenes add are made in the work folder (sox, lame, ffmpeg).

The program runs on a private X server (Xvfb) with a simulated drive and private runtime and
configuration folders, so it meets no real drive, no user setting and no other instance.
Without Xvfb it runs on Qt's offscreen platform: the window is found through the suite's
window directory and the program is ended by SIGTERM; there is no screenshot then.
Waits poll with generous limits: a sanitized build on a loaded machine starts slowly.
"""

import argparse
import atexit
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

START_LIMIT = 240  # seconds for the main window to appear
PAINT_LIMIT = 120  # seconds for its picture to be drawn
SETTLE_LIMIT = 15  # seconds a drawn picture may keep changing
EXIT_LIMIT = 120  # seconds for the program to end once closed
POLL = 0.2


def fail(message, log=None):
    print(f"program_smoke: {message}", file=sys.stderr)
    if log and os.path.exists(log):
        with open(log, errors="replace") as f:
            text = f.read()
        if text.strip():
            print("--- program output ---\n" + text[-8000:], file=sys.stderr)
    sys.exit(1)


def wait_until(what, limit, probe, process=None, log=None):
    """Polls probe() until it returns something true; fails after limit seconds, or at once
    when the program ends before."""
    deadline = time.monotonic() + limit
    while True:
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            fail(f"the program ended with status {process.returncode} while waiting for {what}", log)
        if time.monotonic() > deadline:
            fail(f"no {what} after {limit} s", log)
        time.sleep(POLL)


def write_png(path, width, height, rgb_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rgb_rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


class PrivateDisplay:
    """An Xvfb server on the first free display, readable only with its own cookie."""

    def __init__(self, work):
        self.auth = os.path.join(work, "Xauthority")
        cookie = os.urandom(16).hex()
        os.close(os.open(self.auth, os.O_CREAT | os.O_WRONLY, 0o600))
        # The server accepts every cookie in its file; clients look theirs up by display.
        subprocess.run(["xauth", "-q", "-f", self.auth, "add", ":0", ".", cookie], check=True)
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-auth", self.auth],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(work, "xvfb.log"), "w"))
        os.close(write_end)
        try:
            # Xvfb writes its display number once it accepts connections.
            with os.fdopen(read_end) as f:
                number = f.readline().strip()
            if not number:
                fail("Xvfb did not start", os.path.join(work, "xvfb.log"))
            self.name = ":" + number
            subprocess.run(["xauth", "-q", "-f", self.auth, "add", self.name, ".", cookie], check=True)
            os.environ["XAUTHORITY"] = self.auth
            from Xlib import display

            self.x = display.Display(self.name)
        except BaseException:
            self.close()
            raise

    def environment(self):
        return {"DISPLAY": self.name, "XAUTHORITY": self.auth, "QT_QPA_PLATFORM": "xcb"}

    def windows_of(self, pid):
        """(window, title) of every mapped top-level window of the process."""
        from Xlib import X, error

        pid_atom = self.x.intern_atom("_NET_WM_PID")
        found = []
        for w in self.x.screen().root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                prop = w.get_full_property(pid_atom, X.AnyPropertyType)
                if not prop or prop.value[0] != pid:
                    continue
                name = w.get_full_property(self.x.intern_atom("_NET_WM_NAME"), 0)
                title = name.value.decode("utf-8", "replace") if name else (w.get_wm_name() or "")
                found.append((w, title))
            except error.XError:
                continue  # the window went away while we looked
        return found

    def picture(self, w):
        """(width, height, rows of RGB bytes) of what the window shows."""
        from Xlib import X

        g = w.get_geometry()
        data = w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
        stride = len(data) // g.height
        rows = []
        for y in range(g.height):
            line = data[y * stride : y * stride + 4 * g.width]
            rgb = bytearray(3 * g.width)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        return g.width, g.height, rows

    def move_to(self, w, x, y):
        """The pointer to (x, y) of the window."""
        from Xlib import X
        from Xlib.ext import xtest

        origin = w.translate_coords(self.x.screen().root, 0, 0)
        xtest.fake_input(self.x, X.MotionNotify, x=x - origin.x, y=y - origin.y)
        self.x.sync()
        time.sleep(0.3)

    def button(self, press):
        from Xlib import X
        from Xlib.ext import xtest

        xtest.fake_input(self.x, X.ButtonPress if press else X.ButtonRelease, 1)
        self.x.sync()
        time.sleep(0.15)

    def click(self, w, x, y, times=1):
        self.move_to(w, x, y)
        for _ in range(times):
            self.button(True)
            self.button(False)
        time.sleep(1.0)

    def drag(self, w, start, end):
        self.move_to(w, *start)
        self.button(True)
        for i in range(1, 6):
            self.move_to(w, start[0] + (end[0] - start[0]) * i // 5, start[1] + (end[1] - start[1]) * i // 5)
        self.button(False)
        time.sleep(1.0)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, env=dict(os.environ, DISPLAY=self.name))

    def type_text(self, text):
        """Types text into the focused window, as a user at the keyboard."""
        self.xdotool("type", "--delay", "30", text)
        time.sleep(0.5)

    def key(self, *names):
        self.xdotool("key", "--delay", "100", *names)
        time.sleep(1.0)

    def request_close(self, w):
        """What the close box does: WM_DELETE_WINDOW to the window."""
        from Xlib import X, protocol

        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        w.send_event(event, event_mask=X.NoEventMask)
        self.x.flush()

    def close(self):
        if getattr(self, "x", None):
            self.x.close()
        self.server.terminate()
        try:
            self.server.wait(30)
        except subprocess.TimeoutExpired:
            self.server.kill()


def settled_picture(screen, w, process, log):
    """Polls the window's picture until it is drawn (not one flat colour) and unchanged over
    one second but for one band of a line of text (a status bar's clock); a window that keeps
    changing more (an animation) is taken as it is after SETTLE_LIMIT seconds of drawing."""
    state = {"last": None, "since": 0.0, "drawn": None}

    def moved(a, b):
        if a is None or a[:2] != b[:2]:
            return True
        rows = [y for y, (r, s) in enumerate(zip(a[2], b[2])) if r != s]
        return bool(rows) and rows[-1] - rows[0] >= 24

    def probe():
        shot = screen.picture(w)
        width, rows = shot[0], shot[2]
        if rows[0] == rows[0][:3] * width and all(row == rows[0] for row in rows):
            return None  # not drawn yet
        now = time.monotonic()
        state["drawn"] = state["drawn"] or now
        if moved(state["last"], shot):
            state["since"] = now
        state["last"] = shot
        if now - state["since"] >= 1.0 or now - state["drawn"] >= SETTLE_LIMIT:
            return shot
        return None

    return wait_until("drawn main window", PAINT_LIMIT, probe, process, log)


def window_titled(screen, pid, title, limit=60):
    """The process's mapped window of that title, waited for."""
    return wait_until(f'window "{title}"', limit,
                      lambda: next((w for w, t in screen.windows_of(pid) if t == title), None))


def window_gone(screen, pid, title, limit=120):
    wait_until(f'"{title}" closed', limit,
               lambda: all(t != title for _, t in screen.windows_of(pid)) or None)


def in_dialog_units(w, width, height):
    """Maps a dialog template's units to pixels of the window w (the client area of a dialog
    of width x height units)."""
    g = w.get_geometry()
    return lambda x, y: (round(x * g.width / width), round(y * g.height / height))


def run_quietly(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)


def label_scene(screen, w, process, work):
    """Zelvane at a usable size: the shipped "Centre Band" layout on the disc, a star stamp
    above it (the art gallery's places are fixed by the frame's bars)."""
    w.configure(width=1100, height=820)
    screen.x.sync()
    time.sleep(3)
    screen.click(w, 67, 125, times=2)  # Layouts: "Centre Band"
    screen.click(w, 155, 75)  # the Stamps tab
    screen.drag(w, (67, 225), (420, 100))  # the star onto the disc
    screen.click(w, 300, 60)  # nothing selected: the hatch beside the page


def layout_scene(screen, w, process, work):
    """Tessaly with a filled layout: a folder of photos, documents and music (sparse files of
    realistic sizes) put on the clipboard as a file list and pasted into the disc's root with
    Ctrl+V."""
    source = os.path.join(work, "Backup 2024")
    sizes = {
        "Photos": [("Harbour at dawn.jpg", 4_812_344), ("Market day.jpg", 5_270_118),
                   ("Grandmother's garden.jpg", 3_998_201), ("Snow on the ridge.jpg", 6_102_553)],
        "Documents": [("Tax return 2024.pdf", 1_204_377), ("Recipes.odt", 88_120),
                      ("Thesis final.pdf", 14_660_302)],
        "Music": [("01 Morning Light.mp3", 7_340_032), ("02 Low Tide.mp3", 9_102_848)],
        "": [("Family tree.ged", 412_003), ("Holiday video.mp4", 412_114_944), ("Readme.txt", 2_811)],
    }
    for folder, files in sizes.items():
        os.makedirs(os.path.join(source, folder), exist_ok=True)
        for name, size in files:
            with open(os.path.join(source, folder, name), "wb") as f:
                f.truncate(size)
    entries = [os.path.join(source, n) for n in sorted(os.listdir(source))]
    uris = "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in entries)
    # xclip serves the clipboard until something else takes it.
    clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", "text/uri-list", "-i"],
                            stdin=subprocess.PIPE, env=dict(os.environ, DISPLAY=screen.name))
    clip.communicate(uris.encode())
    du = in_dialog_units(w, 460, 319)
    screen.click(w, *du(200, 200))  # the layout list
    screen.key("ctrl+v")  # Paste
    time.sleep(3)
    screen.click(w, *du(440, 20))  # nothing selected, nothing hovered


def tracks_scene(screen, w, process, work):
    """Cantrel with a track list: six MP3s of three to five minutes added through "Add music
    files" and its file dialog."""
    # A short folder, so that the list's path column shows the names.
    music = tempfile.mkdtemp(prefix="Music.")
    atexit.register(shutil.rmtree, music, True)
    tracks = [("01 Morning Light", 212, 220), ("02 Low Tide", 247, 330), ("03 Paper Boats", 189, 262),
              ("04 The Long Road Home", 301, 196), ("05 Lanterns", 228, 294), ("06 Coda", 175, 392)]
    names = []
    for title, seconds, pitch in tracks:
        wav = os.path.join(music, title + ".wav")
        run_quietly(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", str(seconds),
                     "sine", str(pitch), "gain", "-12"])
        run_quietly(["lame", "--quiet", "-b", "64", "--tt", title[3:], "--ta", "The Harbour Lights",
                     "--tl", "Low Tide", wav, os.path.join(music, title + ".mp3")])
        os.remove(wav)
        names.append(title + ".mp3")
    du = in_dialog_units(w, 403, 309)
    screen.click(w, *du(380, 65))  # Add music files
    dialog = window_titled(screen, process.pid, "Import music files")
    screen.type_text(music + "/")
    screen.key("Return")
    screen.type_text(" ".join(f'"{n}"' for n in names))
    screen.key("Return")
    window_gone(screen, process.pid, "Import music files")
    del dialog
    time.sleep(3)
    screen.move_to(w, *du(200, 300))  # off the buttons


def movies_scene(screen, w, process, work):
    """Morvell with a movie list: four VCD movies of two to six minutes (ffmpeg's test
    pictures) in a list file, opened with the "Open a s/vcd movies list" button."""
    movies = os.path.join(work, "movies")
    os.makedirs(movies, exist_ok=True)
    paths = []
    for name, seconds, source in [("Summer holiday", 245, "testsrc"), ("Birthday party", 182, "smptebars"),
                                  ("School concert", 361, "testsrc2"), ("The new puppy", 128, "rgbtestsrc")]:
        path = os.path.join(movies, name + ".mpg")
        run_quietly(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", f"{source}=size=352x288:rate=25",
                     "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", str(seconds),
                     "-target", "pal-vcd", path])
        paths.append(path)
    listing = os.path.join(movies, "holidays.vcd")
    with open(listing, "w") as f:
        f.write("[S/VCD file list]\r\nVcd type=2\r\nFile count=%d\r\n" % len(paths))
        for i, path in enumerate(paths, 1):
            f.write("File %d=%s\r\n" % (i, path))
    du = in_dialog_units(w, 377, 249)
    screen.click(w, *du(341, 69))  # Open a s/vcd movies list
    window_titled(screen, process.pid, "Open mpeg files from list file")
    screen.type_text(listing)
    screen.key("Return")
    window_gone(screen, process.pid, "Open mpeg files from list file")
    time.sleep(5)
    screen.move_to(w, *du(200, 245))  # off the buttons


SCENES = {"label": label_scene, "layout": layout_scene, "tracks": tracks_scene, "movies": movies_scene}


def ask_window_directory(runtime, pid, title):
    """Offscreen: asks the program's socket in the suite's window directory for the title."""
    path = os.path.join(runtime, f"cdsuite-windows-{os.getuid()}", str(pid))
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(5)
            s.connect(path)
            s.sendall(f"FIND\t{title}\n".encode())
            return s.recv(8).startswith(b"YES")
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--title", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--work", required=True)
    # A window the program shows at start over its main window (a tip), closed by its close box.
    parser.add_argument("--dismiss", action="append", default=[])
    # A window that belongs beside the main window (a floating bar).
    parser.add_argument("--allow", action="append", default=[])
    parser.add_argument("--scene", choices=sorted(SCENES))
    args = parser.parse_args()
    # The program runs in the work folder: its paths (the X authority file) must not be relative.
    args.work = os.path.abspath(args.work)

    shutil.rmtree(args.work, ignore_errors=True)
    runtime = os.path.join(args.work, "runtime")
    os.makedirs(runtime, mode=0o700)
    for d in ("config", "cache"):
        os.makedirs(os.path.join(args.work, d))
    log = os.path.join(args.work, "program.log")

    env = dict(os.environ)
    env.update({
        "CDSUITE_ASPI": "sim:" + os.path.join(args.work, "drive0.simcd"),
        "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": os.path.join(args.work, "config"),
        "XDG_CACHE_HOME": os.path.join(args.work, "cache"),
    })
    # Sanitized builds: the leaks of system libraries that the tests also leave aside.
    here = os.path.dirname(os.path.abspath(__file__))
    env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(here, "lsan.supp"))
    screen = None
    process = None
    try:
        if shutil.which("Xvfb") and shutil.which("xauth"):
            screen = PrivateDisplay(args.work)
            env.update(screen.environment())
        else:
            print("program_smoke: no Xvfb, running on the offscreen platform without a screenshot")
            env["QT_QPA_PLATFORM"] = "offscreen"
            env.pop("DISPLAY", None)
        with open(log, "w") as out:
            process = subprocess.Popen([os.path.abspath(args.program)], env=env, stdout=out,
                                       stderr=subprocess.STDOUT, cwd=args.work)
        if screen:
            def main_window():
                return next((w for w, t in screen.windows_of(process.pid) if t == args.title), None)

            def no_other_windows():
                others = [t for w, t in screen.windows_of(process.pid) if w.id != window.id and t not in args.allow]
                if others:  # a message box at start-up
                    fail(f"other windows beside the main window: {others}", log)

            window = wait_until(f'main window "{args.title}"', START_LIMIT, main_window, process, log)
            for title in args.dismiss:
                def shown(t=title):
                    return next((w for w, n in screen.windows_of(process.pid) if n == t), None)
                screen.request_close(wait_until(f'window "{title}"', START_LIMIT, shown, process, log))
                wait_until(f'"{title}" closed', START_LIMIT, lambda t=title: not shown(t) or None, process, log)
            no_other_windows()
            if args.scene:
                settled_picture(screen, window, process, log)
                SCENES[args.scene](screen, window, process, args.work)
            width, height, rows = settled_picture(screen, window, process, log)
            no_other_windows()
            os.makedirs(os.path.dirname(os.path.abspath(args.screenshot)), exist_ok=True)
            write_png(args.screenshot, width, height, rows)
            print(f"program_smoke: {width}x{height} screenshot in {args.screenshot}")
            if args.scene:
                # The work is not saved: the picture was the point.
                process.kill()
                process.wait()
                return
            screen.request_close(window)
        else:
            wait_until(f'main window "{args.title}"', START_LIMIT,
                       lambda: ask_window_directory(runtime, process.pid, args.title), process, log)
            process.send_signal(signal.SIGTERM)
        try:
            status = process.wait(EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            fail(f"the program did not end within {EXIT_LIMIT} s of closing its main window", log)
        if screen and status != 0:
            fail(f"the program ended with status {status}", log)
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        if screen:
            screen.close()
    print("program_smoke: started, showed its main window and ended")


if __name__ == "__main__":
    main()
