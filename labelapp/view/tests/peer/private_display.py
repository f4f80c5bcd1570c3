"""What the view's clipboard tests between processes share: a private Xvfb, small PNGs, and a
machine made busy on purpose."""
import contextlib
import os
import struct
import subprocess
import sys
import zlib


def start_xvfb():
    """Xvfb on a free display; returns (the server, the environment of programs on it)."""
    read_fd, write_fd = os.pipe()
    # -noreset: the server does not start over each time its last client leaves (a program
    # that connects meanwhile would be refused).
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-noreset", "-screen", "0",
                             "640x480x24"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        display += chunk
    os.close(read_fd)
    env = dict(os.environ, DISPLAY=":" + display.decode().strip(), QT_QPA_PLATFORM="xcb")
    env.pop("XAUTHORITY", None)
    return xvfb, env


def png(width, height, rgb):
    """A small PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def stop(xvfb):
    xvfb.terminate()
    xvfb.wait()


def report(failures):
    """Prints the failures; the exit status they make."""
    for f in failures:
        print(f)
    return 1 if failures else 0


@contextlib.contextmanager
def busy(cores=2, loops=4):
    """This process and the programs it starts confined to `cores` of its processors, with
    `loops` busy loops on the same ones: a small machine that other work keeps busy."""
    mine = sorted(os.sched_getaffinity(0))
    chosen = set(mine[:cores])
    os.sched_setaffinity(0, chosen)
    spinners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(loops)]
    try:
        yield
    finally:
        for s in spinners:
            s.kill()
            s.wait()
        os.sched_setaffinity(0, set(mine))
