#!/usr/bin/python3
"""Counts, from outside, the frames a window shows and the pictures in them.

    /usr/bin/python3 window_frames.py WINDOW_ID X Y WIDTH

Listens to the X server's DAMAGE events on the window (libXdamage through
ctypes, raw rectangles): every drawing into it, a GL swap among them, is one
damage report (a report of several rectangles comes as events whose "more"
flag is set but on the last). After each report it reads one row of
pixels of the window (WIDTH pixels from X, Y) and counts the reports after
which that row differs from its look after the report before: the frames
that showed a new picture there.

Prints "watching" once it listens, and on SIGUSR1 "frames <reports>
changes <changed reports> pixels <damaged pixels>" since it began (the
pixels: the area of every rectangle reported, what was drawn into the
window). Ends on SIGTERM or SIGINT.
"""
import ctypes
import ctypes.util
import select
import signal
import sys

REPORT_RAW_RECTANGLES = 0
Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class Rectangle(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_short),
        ("y", ctypes.c_short),
        ("width", ctypes.c_ushort),
        ("height", ctypes.c_ushort),
    ]


class DamageNotify(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("drawable", ctypes.c_ulong),
        ("damage", ctypes.c_ulong),
        ("level", ctypes.c_int),
        ("more", ctypes.c_int),
        ("timestamp", ctypes.c_ulong),
        ("area", Rectangle),
        ("geometry", Rectangle),
    ]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", DamageNotify), ("pad", ctypes.c_long * 24)]


class Image(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_char)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
    ]


def main():
    window, x, y, width = (int(a, 0) for a in sys.argv[1:5])
    xlib = ctypes.CDLL("libX11.so.6")
    damage = ctypes.CDLL("libXdamage.so.1")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(Image)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XDestroyImage.argtypes = [ctypes.POINTER(Image)]
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

    display = xlib.XOpenDisplay(None)
    if not display:
        print("no display", flush=True)
        return 1
    event_base = ctypes.c_int()
    error_base = ctypes.c_int()
    if not damage.XDamageQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
        print("no DAMAGE extension", flush=True)
        return 1
    damage.XDamageCreate(display, window, REPORT_RAW_RECTANGLES)
    xlib.XFlush(display)

    counts = {"frames": 0, "changes": 0, "pixels": 0}
    running = [True]
    last_row = [None]

    def row():
        image = xlib.XGetImage(display, window, x, y, width, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        pixels = ctypes.string_at(image.contents.data, image.contents.bytes_per_line)
        xlib.XDestroyImage(image)
        return pixels

    def report(_signum, _frame):
        print("frames %d changes %d pixels %d" % (counts["frames"], counts["changes"], counts["pixels"]), flush=True)

    def stop(_signum, _frame):
        running[0] = False

    signal.signal(signal.SIGUSR1, report)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("watching", flush=True)
    last_row[0] = row()
    connection = xlib.XConnectionNumber(display)
    event = Event()
    while running[0]:
        try:
            select.select([connection], [], [], 0.2)
        except InterruptedError:
            pass
        reported = False
        while xlib.XPending(display) > 0:
            xlib.XNextEvent(display, ctypes.byref(event))
            if event.type != event_base.value:
                continue
            counts["pixels"] += event.damage.area.width * event.damage.area.height
            if not event.damage.more:
                counts["frames"] += 1
                reported = True
        if reported:
            now = row()
            if now is not None and now != last_row[0]:
                counts["changes"] += 1
            last_row[0] = now
    return 0


if __name__ == "__main__":
    sys.exit(main())
