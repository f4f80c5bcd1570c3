#!/usr/bin/python3
"""A read-only settings file beside each program, as a user meets it: the program runs from a
private copy of its folder whose settings file is read-only, on a private Xvfb with openbox,
and is started and closed with its close box twice. The first start copies the file into the
configuration folder as the user's own (a new file's mode: 0666 less the umask, the label
designer's 0600) and each close replaces that copy without a word: the keys the program
writes are there after the first, a new file after the second, and the file beside the
program stays as it was. Run as root, every program runs once as root and once without root's
file-permission override (capsh --drop=cap_dac_override,cap_dac_read_search,cap_fowner).

    settings_beside.py <program>... [--work <folder>]

Programs are named by their files (zelvane, tessaly, cantrel, morvell). Ends with 77 (skipped)
without Xvfb, openbox or, as root, capsh.
"""

import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import desktop_programs as dp  # noqa: E402

DROP = "--drop=cap_dac_override,cap_dac_read_search,cap_fowner"
TIP = "Tip of the Day"

# The settings file of each program, what it holds beside the program, and a key its save
# adds.
SETTINGS = {
    "cantrel": ("cantrel.ini", "[settings]\nskin=0\n", "burnproof="),
    "tessaly": ("tessaly.ini", "[settings]\nskin=0\n", "closedisk="),
    "morvell": ("Morvell.ini", "[General]\nVolume label=OLD\n", "Vcd type="),
    "zelvane": ("zelvanesetup.ini", "[Print]\nOffset_X=3\n", "[MainWindow]"),
}


def new_file_mode(name):
    mask = os.umask(0)
    os.umask(mask)
    return 0o600 if name == "zelvane" else 0o666 & ~mask


def run_once(desktop, copy, run, without_override):
    """One start and close; a window besides the main one at close (a message box) fails."""
    name = os.path.basename(copy)
    if without_override:
        p = dp.Program(desktop, "capsh", run, [DROP, "--", "-c", 'exec "$0"', copy])
    else:
        p = dp.Program(desktop, copy, run)
    try:
        w = p.window(dp.TITLES[name])
        if name == "zelvane":
            p.dismiss(TIP)
        desktop.request_close(w)
        deadline = time.monotonic() + dp.EXIT_LIMIT
        while p.process.poll() is None:
            shown = [t for other, t, v in desktop.clients(p.pid)
                     if v and other.id != w.id and t != "Object Properties"]
            if shown:
                raise RuntimeError(f"a window {shown} showed at close")
            if time.monotonic() > deadline:
                raise RuntimeError(f"it did not end within {dp.EXIT_LIMIT} s of closing")
            time.sleep(0.2)
        if p.process.returncode != 0:
            raise RuntimeError(f"it ended with status {p.process.returncode}:\n{p.output()}")
    finally:
        p.kill()


def check_program(desktop, program, work, without_override, failures):
    name = os.path.basename(program)
    ini, held, added = SETTINGS[name]
    case = f"{name}{' without the override' if without_override else ''}"
    folder = os.path.join(work, case)
    copy = dp.copy_program(program, os.path.join(folder, "program"))
    beside = os.path.join(folder, "program", ini)
    with open(beside, "w") as f:
        f.write(held)
    os.chmod(beside, 0o444)
    run = os.path.join(folder, "run")
    moved = os.path.join(run, "config", "compact-disc-suite", name, ini)
    print(f"{case}:")
    try:
        run_once(desktop, copy, run, without_override)
        mode = os.stat(moved).st_mode & 0o7777
        with open(moved) as f:
            text = f.read()
        print(f"  the copy: {oct(mode)}, {len(text)} bytes")
        if mode != new_file_mode(name):
            failures.append(f"{case}: the copy's mode is {oct(mode)}, not {oct(new_file_mode(name))}")
        if added not in text:
            failures.append(f"{case}: the first close saved nothing to the copy:\n{text}")
        first = os.stat(moved).st_ino
        run_once(desktop, copy, run, without_override)
        if os.stat(moved).st_ino == first:
            failures.append(f"{case}: the second close did not save to the copy")
        with open(beside) as f:
            if f.read() != held or os.stat(beside).st_mode & 0o7777 != 0o444:
                failures.append(f"{case}: the file beside the program changed")
    except (RuntimeError, OSError) as e:
        failures.append(f"{case}: {e}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--work")
    args = parser.parse_args()
    modes = [False]
    if os.geteuid() == 0:
        if not shutil.which("capsh"):
            print("settings_beside: capsh (libcap2-bin) is installed by scripts/setup")
            return 77
        modes.append(True)

    def check(desktop, program, work, failures):
        for without_override in modes:
            check_program(desktop, program, work, without_override, failures)

    return dp.check_programs("settings_beside", args.programs, args.work, check)


if __name__ == "__main__":
    sys.exit(main())
