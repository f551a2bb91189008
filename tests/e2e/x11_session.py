"""What the end-to-end tests share: the programs they start (a program ending
in .exe is the Windows build, run under Wine), waiting for a state with a
bound, and the X server as a person meets it: windows by title, the focus,
one key press (down, about 0.1 s, up), the close button, the picture."""
import ctypes
import os
import struct
import re
import signal
import subprocess
import sys
import time
import zlib


def is_windows(exe):
    return exe.endswith(".exe")


# Intros this run started: one left running would be taken for the next
# case's, so a failing case ends them.
STARTED = []


def fail(message):
    print("FAIL:", message)
    for proc in STARTED:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    sys.exit(1)


def ended(exe, status):
    """How a run ended, for a failure message."""
    if status == -signal.SIGKILL and is_windows(exe):
        # wineserver gives a process half a second to end once it has
        # disconnected, then kills it: the Unix side's exit was slower than
        # that (a thread joined at exit starved of CPU time).
        return ("killed by SIGKILL while exiting (wineserver ends a process that is still running half a second "
                "after it disconnected; scripts/test-windows sets MESA_SHADER_CACHE_DISABLE=true so that Mesa "
                "starts no lowest-priority cache thread the exit has to wait for)")
    return "exit status %d" % status


def command(exe, *args):
    return (["wine", exe] if is_windows(exe) else [exe]) + list(args)


def windows():
    """(id, name, width, height, x, y) of every named top-level window."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    found = []
    for m in re.finditer(r'^\s+(0x[0-9a-f]+) "(.*?)":.*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', out, re.M):
        found.append((m.group(1), m.group(2), int(m.group(3)), int(m.group(4)), int(m.group(5)), int(m.group(6))))
    return found


def wait_for(predicate, seconds, what):
    """Waits for a state to be reached; acts on nothing itself."""
    end = time.time() + seconds
    while time.time() < end:
        hit = predicate()
        if hit:
            return hit
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def info(wid):
    return subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout


def viewable(wid):
    return "Map State: IsViewable" in info(wid)


def window_named(pattern):
    def find():
        w = next((w for w in windows() if re.search(pattern, w[1])), None)
        return w if w and viewable(w[0]) else None
    return find


def client_size(wid):
    out = info(wid)
    return int(re.search(r"Width: (\d+)", out).group(1)), int(re.search(r"Height: (\d+)", out).group(1))


def title_of(wid):
    out = subprocess.run(["xprop", "-id", wid, "WM_NAME"], capture_output=True, text=True).stdout
    m = re.search(r'= "(.*)"', out)
    return m.group(1) if m else ""


def utf8_title_of(wid):
    """The title as window managers show it (_NET_WM_NAME, UTF-8)."""
    out = subprocess.run(["xprop", "-id", wid, "_NET_WM_NAME"], capture_output=True,
                         env=dict(os.environ, LC_ALL="C.UTF-8")).stdout.decode("utf-8", "replace")
    m = re.search(r'= "(.*)"', out)
    return m.group(1) if m else ""


def focus(wid):
    """Gives the window the keyboard focus and waits until X reports it."""
    subprocess.run(["xdotool", "windowraise", wid], capture_output=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], capture_output=True, timeout=20)


def press(key):
    """One key press on the focused window, as a person makes it."""
    subprocess.run(["xdotool", "keydown", key], check=True)
    time.sleep(0.1)
    subprocess.run(["xdotool", "keyup", key], check=True)


class X11:
    """The few Xlib calls xdotool has no command for."""

    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + \
            [ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        self.x.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            fail("cannot open the X display %r" % os.environ.get("DISPLAY"))

    def picture(self, wid, width, height):
        """The window's pixels as shown, top row first: RGBA bytes, opaque."""
        class XImage(ctypes.Structure):
            _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                        ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + \
            [ctypes.c_ulong, ctypes.c_int]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        image = self.x.XGetImage(self.display, int(wid, 16), 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            fail("cannot read the picture of window %s" % wid)
        im = image.contents
        if im.bits_per_pixel != 32 or (im.red_mask, im.green_mask, im.blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            fail("unexpected pixel layout: %d bits, masks %x %x %x" % (
                im.bits_per_pixel, im.red_mask, im.green_mask, im.blue_mask))
        raw = ctypes.string_at(im.data, im.bytes_per_line * height)
        out = bytearray(width * height * 4)
        for y in range(height):
            row = raw[y * im.bytes_per_line:y * im.bytes_per_line + width * 4]
            out[y * width * 4 + 0:(y + 1) * width * 4:4] = row[2::4]
            out[y * width * 4 + 1:(y + 1) * width * 4:4] = row[1::4]
            out[y * width * 4 + 2:(y + 1) * width * 4:4] = row[0::4]
            out[y * width * 4 + 3:(y + 1) * width * 4:4] = b"\xff" * width
        # XDestroyImage is a macro; the image and its data are Xlib's own allocations.
        self.x.XFree(im.data)
        self.x.XFree(image)
        return bytes(out)

    def send_close(self, wid):
        """What the close button does: WM_DELETE_WINDOW through WM_PROTOCOLS."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(wid, 16)
        event.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        self.x.XSendEvent(self.display, event.window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)

    def other_window(self):
        """A window of another program, mapped beside the intro: it can take the focus."""
        root = self.x.XDefaultRootWindow(self.display)
        wid = self.x.XCreateSimpleWindow(self.display, root, 850, 650, 100, 80, 0, 0, 0)
        self.x.XStoreName(self.display, wid, b"another program")
        self.x.XMapRaised(self.display, wid)
        self.x.XFlush(self.display)
        return "0x%x" % wid

    def cursor_visible(self):
        """True when the pointer's current cursor image has any opaque pixel."""
        xfixes = ctypes.cdll.LoadLibrary("libXfixes.so.3")

        class CursorImage(ctypes.Structure):
            _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                        ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                        ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                        ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
        xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
        image = xfixes.XFixesGetCursorImage(self.display)
        if not image:
            fail("cannot read the cursor image")
        c = image.contents
        return any(c.pixels[i] >> 24 for i in range(c.width * c.height))


def write_png(path, width, height, rgba):
    """An 8-bit RGBA PNG, as vorn writes them (scripts/png-difference reads both)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))
