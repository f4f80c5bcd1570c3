"""The suite's programs started as a user starts them, on a private X server with a window
manager (openbox), each from a private copy of its folder: the settings files a program writes
beside itself stay in the copy, and the copy shows that a moved program folder still works.

Used by window_places.py (a test) and idle_cpu.py (a benchmark). Needs Xvfb, xauth, openbox,
xdotool, x11-utils and python3-xlib (scripts/setup installs them); `available()` says whether
they are there.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import under_window_manager  # noqa: E402

START_LIMIT = 240  # seconds for a main window (a sanitized build on a loaded machine)
EXIT_LIMIT = 120

# Files a program writes beside itself: never shared between the copies.
SETTINGS_FILES = {"zelvanesetup.ini", "tessaly.ini", "cantrel.ini", "Morvell.ini"}

# The four programs: main window title (the label designer's starts with the document's name).
TITLES = {
    "zelvane": "Kavora Zelvane",
    "tessaly": "Kavora Pluvane Tessaly    ",
    "cantrel": "Kavora Pluvane Cantrel    ",
    "morvell": "Morvell",
}


def available():
    return under_window_manager.available()


def check_programs(tool, programs, work, check):
    """Runs check(desktop, program, work, failures) for each program on one private desktop in
    `work` (a new temporary folder when None, removed after when nothing failed); a RuntimeError
    of a check is its program's failure. Prints the failures and returns the exit status: 0, 1
    with failures, 77 (skipped) without the desktop's programs."""
    if not available():
        print(f"{tool}: Xvfb, xauth, openbox, xdotool and x11-utils are installed by scripts/setup")
        return 77
    kept = work is not None
    work = os.path.abspath(work or tempfile.mkdtemp(prefix=tool.replace("_", "-") + "-"))
    os.makedirs(work, exist_ok=True)
    desktop = Desktop(work)
    failures = []
    try:
        for program in programs:
            try:
                check(desktop, os.path.abspath(program), work, failures)
            except RuntimeError as e:
                failures.append(f"{os.path.basename(program)}: {e}")
    finally:
        desktop.close()
    for f in failures:
        print("FAILED " + f, file=sys.stderr)
    if not failures and not kept:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


def copy_program(program, folder):
    """A folder of its own for `program`: the program file copied (so it finds its folder
    there), everything else of its build folder linked, settings files left out."""
    source = os.path.dirname(os.path.abspath(program))
    os.makedirs(folder, exist_ok=True)
    name = os.path.basename(program)
    shutil.copy2(program, os.path.join(folder, name))
    for entry in os.listdir(source):
        if entry == name or entry in SETTINGS_FILES:
            continue
        os.symlink(os.path.join(source, entry), os.path.join(folder, entry))
    return os.path.join(folder, name)


def clients(x, pid):
    """(window, title, viewable) of each top-level client window of the process, looked for
    below the window manager's frames."""
    from Xlib import X, error

    pid_atom = x.intern_atom("_NET_WM_PID")
    name_atom = x.intern_atom("_NET_WM_NAME")
    found = []

    def walk(w, depth):
        try:
            prop = w.get_full_property(pid_atom, X.AnyPropertyType)
            if prop and prop.value[0] == pid:
                name = w.get_full_property(name_atom, 0)
                title = name.value.decode("utf-8", "replace") if name else (w.get_wm_name() or "")
                found.append((w, title, w.get_attributes().map_state == X.IsViewable))
                return
            if depth < 3:
                for child in w.query_tree().children:
                    walk(child, depth + 1)
        except error.XError:
            pass  # gone while we looked

    walk(x.screen().root, 0)
    return found


class Desktop:
    """Xvfb with openbox; programs started on it see only its display."""

    def __init__(self, work):
        from program_smoke import PrivateDisplay

        self.work = work
        self.screen = PrivateDisplay(work)
        try:
            self.wm = under_window_manager.WindowManager(self.screen, work)
        except BaseException:
            self.screen.close()
            raise
        self.x = self.screen.x

    def close(self):
        self.wm.close()
        self.screen.close()

    def environment(self, run):
        """A program's environment: this display, private configuration, runtime and cache
        folders in `run`, a simulated drive, silent sound."""
        env = dict(os.environ)
        env.update(self.screen.environment())
        for d in ("config", "runtime", "cache"):
            os.makedirs(os.path.join(run, d), mode=0o700, exist_ok=True)
        env.update({
            "XDG_CONFIG_HOME": os.path.join(run, "config"),
            "XDG_RUNTIME_DIR": os.path.join(run, "runtime"),
            "XDG_CACHE_HOME": os.path.join(run, "cache"),
            "CDSUITE_ASPI": "sim:" + os.path.join(run, "drive0.simcd"),
            "CDSUITE_AUDIO": "null",
        })
        # Sanitized builds: what the program leaks at exit is the leak tests' business.
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        return env

    def xdotool(self, *args):
        subprocess.run(["xdotool", *[str(a) for a in args]], check=True,
                       env=dict(os.environ, **self.screen.environment()))

    def clients(self, pid):
        """(window, title, viewable) of each top-level client window of the process."""
        return clients(self.x, pid)

    def outer_corner(self, w):
        """Where the window's frame (the window manager's decoration around it) begins on the
        screen."""
        from Xlib import X

        extents = w.get_full_property(self.x.intern_atom("_NET_FRAME_EXTENTS"), X.AnyPropertyType)
        left, _, top, _ = extents.value if extents else (0, 0, 0, 0)
        origin = w.translate_coords(self.x.screen().root, 0, 0)
        return (-origin.x - left, -origin.y - top)

    def move_outer(self, w, x, y):
        """Moves the window as a user drags it: its frame's corner to (x, y). The window manager
        reads a move request by the window's gravity, so the request is corrected by what it
        gave."""
        ask = (x, y)
        for _ in range(4):
            before = self.outer_corner(w)
            self.xdotool("windowmove", "--sync", w.id, *ask)
            deadline = time.monotonic() + 3
            corner = self.outer_corner(w)
            while corner == before and corner != (x, y) and time.monotonic() < deadline:
                time.sleep(0.1)
                corner = self.outer_corner(w)
            time.sleep(0.3)
            corner = self.outer_corner(w)
            if corner == (x, y):
                return
            ask = (ask[0] + x - corner[0], ask[1] + y - corner[1])

    def request_close(self, w):
        self.screen.request_close(w)


class Program:
    """One start of a program on the desktop."""

    def __init__(self, desktop, program, run, args=()):
        self.desktop = desktop
        os.makedirs(run, exist_ok=True)
        self.log = os.path.join(run, "program.log")
        with open(self.log, "a") as out:
            self.process = subprocess.Popen([program, *args], env=desktop.environment(run), cwd=run,
                                            stdout=out, stderr=subprocess.STDOUT)

    @property
    def pid(self):
        return self.process.pid

    def output(self):
        with open(self.log, errors="replace") as f:
            return f.read()[-4000:]

    def window(self, title, limit=START_LIMIT, exact=False):
        """The process's mapped window whose title ends with `title` (or is it), waited for."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"the program ended ({self.process.returncode}) waiting for "
                                   f'"{title}":\n{self.output()}')
            for w, t, viewable in self.desktop.clients(self.pid):
                if viewable and (t == title if exact else t.endswith(title)):
                    return w
            time.sleep(0.1)
        raise RuntimeError(f'no window "{title}" after {limit} s')

    def dismiss(self, title, limit=START_LIMIT):
        """Closes a window the program shows at start (the Tip of the Day) with its close box."""
        self.desktop.request_close(self.window(title, limit, exact=True))
        deadline = time.monotonic() + limit
        while any(t == title and v for _, t, v in self.desktop.clients(self.pid)):
            if time.monotonic() > deadline:
                raise RuntimeError(f'"{title}" did not close')
            time.sleep(0.1)

    def cpu_seconds(self):
        """User and system time the process has used so far."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks

    def close(self, w):
        """The close box of the main window; the program must then end by itself."""
        self.desktop.request_close(w)
        try:
            return self.process.wait(EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            self.kill()
            raise RuntimeError(f"the program did not end within {EXIT_LIMIT} s of closing")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
