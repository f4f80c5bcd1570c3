#!/usr/bin/env python3
"""Another program's window for the window-at-a-point tests: an X11 window of its own client
at a given place, kept above or below the other windows on command.

    foreign_window.py X Y WIDTH HEIGHT

Prints "mapped" once the window shows on top; then reads lines: "lower" puts it under every
other window and prints "lowered"; the end of input ends it.
"""
import sys

from Xlib import X, display


def main():
    x, y, width, height = (int(v) for v in sys.argv[1:5])
    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(x, y, width, height, 0, screen.root_depth, X.InputOutput,
                                       X.CopyFromParent, background_pixel=screen.black_pixel,
                                       override_redirect=True, event_mask=X.ExposureMask)
    window.map()
    window.configure(stack_mode=X.Above)
    d.sync()
    print("mapped", flush=True)
    for line in sys.stdin:
        if line.strip() == "lower":
            window.configure(stack_mode=X.Below)
            d.sync()
            print("lowered", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
