"""Whether the compositor of this X display honours _NET_WM_BYPASS_COMPOSITOR:
a window that asks for it (1) and one that asks for nothing (0), both of
the program's size and not fullscreen, and a fullscreen one that asks for
it as the case a compositor is known to unredirect. For each it tells
whether the compositor still redirects the window's top level (the frame,
under a reparenting window manager): NameWindowPixmap fails on a window
that is not redirected. And how long a fill takes from the server having it
to the root window showing it, over 30 fills, median and max: about 0 where
the server's pixels are the screen's, the compositor's repaint where not.

Usage: x11-session.sh --wm NAME -- python3 bench/x11/bypass.py
"""

import statistics
import time

from Xlib import X, Xatom, display, error
from Xlib.ext import composite

COLOURS = (0xFF0000, 0x00FF00, 0x0000FF)


def top_level(d, window):
    root = d.screen().root
    while True:
        parent = window.query_tree().parent
        if parent == root:
            return window
        window = parent


def redirected(d, window):
    failed = []
    d.set_error_handler(lambda err, *_: failed.append(err))
    pixmap = composite.name_window_pixmap(top_level(d, window))
    d.sync()
    d.set_error_handler(None)
    if not failed:
        pixmap.free()
    return not failed


def probe(d, bypass, fullscreen):
    screen = d.screen()
    width, height = (screen.width_in_pixels, screen.height_in_pixels) if fullscreen else (792, 573)
    window = screen.root.create_window(100, 100, width, height, 0, screen.root_depth,
                                       background_pixel=screen.black_pixel,
                                       event_mask=X.StructureNotifyMask | X.ExposureMask)
    window.set_wm_name(f'bypass {bypass}{" fullscreen" if fullscreen else ""}')
    window.change_property(d.intern_atom('_NET_WM_BYPASS_COMPOSITOR'), Xatom.CARDINAL, 32,
                           [bypass])
    if fullscreen:
        window.change_property(d.intern_atom('_NET_WM_STATE'), Xatom.ATOM, 32,
                               [d.intern_atom('_NET_WM_STATE_FULLSCREEN')])
    window.map()
    d.sync()
    time.sleep(1.5)
    gc = window.create_gc()
    delays = []
    for i in range(30):
        colour = COLOURS[i % len(COLOURS)]
        gc.change(foreground=colour)
        window.fill_rectangle(gc, 0, 0, width, height)
        d.sync()
        had = time.monotonic()
        # A pixel inside the window, in root coordinates.
        origin = window.translate_coords(screen.root, 0, 0)
        x, y = 10 - origin.x, 10 - origin.y
        while True:
            pixel = screen.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
            if int.from_bytes(pixel[:3], 'little') == colour:
                delays.append((time.monotonic() - had) * 1000)
                break
            if time.monotonic() - had > 1:
                delays.append(float('inf'))
                break
        time.sleep(0.05)
    result = redirected(d, window)
    window.destroy()
    d.sync()
    time.sleep(0.3)
    return result, delays


def main():
    d = display.Display()
    for bypass, fullscreen in ((0, False), (1, False), (1, True)):
        try:
            still, delays = probe(d, bypass, fullscreen)
        except error.XError as e:
            print(f'bypass {bypass}, fullscreen {fullscreen}: {e}')
            continue
        print(f'_NET_WM_BYPASS_COMPOSITOR={bypass}{", fullscreen" if fullscreen else ""}: '
              f'{"redirected" if still else "NOT redirected"}; fill to root '
              f'median {statistics.median(delays):.2f} ms, max {max(delays):.2f} ms')


if __name__ == '__main__':
    main()
