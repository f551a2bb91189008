#!/usr/bin/env python3
"""Drives the real intro under X as a person would: answers the "Fullscreen?"
box once it is shown and has the focus, checks the window, its title and the
console log, and ends the run by one Esc press, by the close button or by
letting it run out. Each key is pressed once (down, about 0.1 s, up); nothing
is retried. A program ending in .exe is the Windows build, run under Wine.

Usage: intro_e2e.py INTRO CASE [OTHER [SONG]]
  CASE: window, fullscreen, close, alone, no-display, audio (OTHER: the vorn
  tool; SONG: the XM file the intro was built with, rendered by that tool,
  otherwise the tool's embedded song), console (OTHER: the Linux intro, whose
  console output must be the same bytes)."""
import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

EXE, CASE = sys.argv[1], sys.argv[2]
OTHER = sys.argv[3] if len(sys.argv) > 3 else None
SONG = sys.argv[4] if len(sys.argv) > 4 else None
TITLE = re.compile(r"^time: \d+\.\d{6}, fps: \d+\.\d{6}$")
SCRATCH = tempfile.TemporaryDirectory(prefix="vorn-e2e-")


def is_windows(exe):
    return exe.endswith(".exe")


WINE = is_windows(EXE)
# A Windows Yes/No box has no Cancel: Escape does nothing there, N answers No.
YES_KEY = "Return"


def no_key(exe):
    return "n" if is_windows(exe) else "Escape"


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


def clock_of(title):
    m = re.match(r"time: ([0-9.]+)", title or "")
    return float(m.group(1)) if m else None


def clock_at_title_change(wid, patience=20.0):
    """(when, the intro's clock then, how long before `when` it may have been
    set) at the first change of the window's title."""
    first = title_of(wid)
    previous_read = time.time()
    deadline = previous_read + patience
    while time.time() < deadline:
        before = time.time()
        title = title_of(wid)
        if title != first and clock_of(title) is not None:
            return before, clock_of(title), time.time() - previous_read
        previous_read = before
        time.sleep(0.01)
    fail("the title stayed %r for %.0f s: the frame loop is not running" % (first, patience))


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


def expect_log_order(log, texts):
    at = 0
    for text in texts:
        found = log.find(text, at)
        if found < 0:
            fail("console log lacks %r after position %d:\n%s" % (text, at, log[:3000]))
        at = found + len(text)


START_LOG = ["glInterface init\n", "Before fullscreen", "Before fullscreen 2:nd time", "Before adjustwind",
             "Before createwindow", "Before setpixel format", "Before createxcontext", "Before show window",
             "Before nothing", "before renderer", "afternew renderer", "after set render func"]


def environment(exe, audio):
    """audio: "none" (no sound device), "silent" (a device that plays into
    nothing), "system" (whatever the machine has) or a file that receives
    what the device plays."""
    env = dict(os.environ)
    if is_windows(exe):
        if audio == "none":
            env["WINEDLLOVERRIDES"] = env.get("WINEDLLOVERRIDES", "") + ";winealsa.drv=d"
        elif audio != "system":
            # ALSA's default device becomes a file over the null device.
            home = tempfile.mkdtemp(prefix="home-", dir=SCRATCH.name)
            with open(os.path.join(home, ".asoundrc"), "w") as f:
                f.write('pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n'
                        % ("/dev/null" if audio == "silent" else audio))
            env["HOME"] = home
    else:
        if audio == "none":
            env["SDL_AUDIODRIVER"] = "none"
        elif audio == "silent":
            env["SDL_AUDIODRIVER"] = "dummy"
        elif audio != "system":
            env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio)
    return env


def answer_box(exe, key):
    box = wait_for(window_named(r"^Vorn intro system\.$"), 60, "the Fullscreen? box")
    focus(box[0])
    press(key)


def run_intro(answer, audio="silent", exe=EXE):
    proc = subprocess.Popen(command(exe), stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment(exe, audio))
    STARTED.append(proc)
    answer_box(exe, answer)
    # The title is set by the first frame drawn: the window is up and running.
    main = wait_for(window_named(TITLE.pattern), 180, "the intro window with its time/fps title")
    return proc, main


def finish(proc, seconds=60):
    try:
        out, err = proc.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the intro did not end")
    return proc.returncode, out, err.decode(errors="replace")


def press_escape(wid):
    focus(wid)
    press("Escape")


def check_audio():
    """What the device plays is the offline render of the song, frame for frame."""
    with tempfile.TemporaryDirectory() as tmp:
        played = os.path.join(tmp, "played.raw")
        proc, main_window = run_intro(no_key(EXE), played)
        time.sleep(3.0)
        press_escape(main_window[0])
        status, _, err = finish(proc, 60)
        if status != 0:
            fail("%s; stderr:\n%s" % (ended(EXE, status), err))
        rendered = os.path.join(tmp, "rendered.wav")
        song = ["--xm", SONG] if SONG else []
        subprocess.run(command(OTHER, "song", rendered, "--seconds", "8", *song), check=True, capture_output=True)
        device = open(played, "rb").read()
        with open(rendered, "rb") as f:
            wav = f.read()
        offline = wav[wav.index(b"data") + 8:]
        # The device plays silence until it is started; the song starts there.
        start = next((i for i in range(0, len(device), 4) if device[i:i + 4] != b"\0\0\0\0"), None)
        lead = next(i for i in range(0, len(offline), 4) if offline[i:i + 4] != b"\0\0\0\0")
        if start is None:
            fail("the device played only silence")
        heard = device[start:]
        frames = min(len(heard), len(offline) - lead) // 4
        if frames < 44100:
            fail("only %d frames were played" % frames)
        if heard[:frames * 4] != offline[lead:lead + frames * 4]:
            first = next(i for i in range(0, frames * 4, 4) if heard[i:i + 4] != offline[lead + i:lead + i + 4])
            fail("the device played something else than the render from frame %d on" % (first // 4))
        print("ok: %d frames played equal the offline render" % frames)


def console_of(exe):
    """The console output of a windowed run ended by Esc, without a sound device."""
    proc, main_window = run_intro(no_key(exe), "none", exe)
    time.sleep(1.0)
    press_escape(main_window[0])
    status, out, err = finish(proc, 60)
    if status != 0:
        fail("%s: %s; stderr:\n%s" % (exe, ended(exe, status), err))
    return out


def check_console():
    """Both builds write the same bytes on the console."""
    windows_out = console_of(EXE)
    linux_out = console_of(OTHER)
    if windows_out != linux_out:
        first = next((i for i in range(min(len(windows_out), len(linux_out))) if windows_out[i] != linux_out[i]),
                     min(len(windows_out), len(linux_out)))
        fail("console output differs at byte %d of %d/%d: %r vs %r" % (
            first, len(windows_out), len(linux_out), windows_out[first:first + 40], linux_out[first:first + 40]))
    expect_log_order(windows_out.decode(), START_LOG + ["Error upon initialization\n"])
    print("ok: %d console bytes, the same from both builds" % len(windows_out))


def resizable(wid):
    """A window fixed in size tells X so: minimum and maximum sizes equal to its own."""
    hints = subprocess.run(["xprop", "-id", wid, "WM_NORMAL_HINTS"], capture_output=True, text=True).stdout
    low = re.search(r"minimum size: (\d+) by (\d+)", hints)
    high = re.search(r"maximum size: (\d+) by (\d+)", hints)
    return not (low and high and low.groups() == high.groups())


def check_window_shape(main_window):
    wid, _, width, height, x, y = main_window
    if client_size(wid) != (800, 600):
        fail("client area is %dx%d, not 800x600" % client_size(wid))
    if WINE:
        # Without a window manager Wine draws the frame itself: the framed
        # window is at (0, 0), its client area just inside the frame.
        if not (0 < x <= 16 and 0 < y <= 48):
            fail("client area at %d,%d is not inside a frame at 0,0" % (x, y))
    elif (x, y) != (0, 0):
        fail("window is at %d,%d, not 0,0" % (x, y))
    if not resizable(wid):
        fail("the window has no sizing border (fixed at its size)")


def check_fullscreen(x11, main_window):
    if main_window[2:] != (800, 600, 0, 0):
        fail("full-screen window is %r, not 800x600 at 0,0" % (main_window[2:],))
    # The pointer rests over the window: it must not show there.
    if x11.cursor_visible():
        fail("the pointer shows over the full-screen intro")
    # Another program takes the focus: the intro is not minimised for it and
    # keeps drawing.
    other = x11.other_window()
    wait_for(lambda: viewable(other), 10, "the other program's window")
    focus(other)
    before = title_of(main_window[0])
    time.sleep(1.0)
    if not viewable(main_window[0]):
        fail("the full-screen window was minimised (unmapped) when it lost the focus")
    if title_of(main_window[0]) == before:
        fail("the intro stopped drawing when it lost the focus")


def main():
    if CASE == "audio":
        check_audio()
        return
    if CASE == "console":
        check_console()
        return
    if CASE == "no-display":
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        proc = subprocess.run(command(EXE), capture_output=True, text=True, env=env, timeout=30)
        if proc.returncode == 0 or proc.returncode < 0:
            fail("expected a clean non-zero exit without a display, got %d" % proc.returncode)
        if "display" not in proc.stderr and "window" not in proc.stderr:
            fail("stderr does not say what is missing: %r" % proc.stderr)
        return

    x11 = X11()
    if CASE in ("window", "close", "alone"):
        proc, main_window = run_intro(no_key(EXE))
        check_window_shape(main_window)
    elif CASE == "fullscreen":
        # No sound device: the intro says so and runs silent.
        proc, main_window = run_intro(YES_KEY, "none")
        check_fullscreen(x11, main_window)
    else:
        fail("unknown case " + CASE)

    # The intro's own clock, read as the title changes (it is set as a frame
    # starts): under load finding the window takes a while, and the run ends
    # by that clock. The change happened at most one read before it was seen,
    # which bounds how far the clock may be behind `shown`.
    shown, clock_then, uncertainty = clock_at_title_change(main_window[0])
    if CASE in ("window", "fullscreen"):
        time.sleep(1.0)
        press_escape(main_window[0])
    elif CASE == "close":
        time.sleep(1.0)
        x11.send_close(main_window[0])
    status, out, err = finish(proc, 60)
    out = out.decode(errors="replace")
    ran = time.time() - shown
    if status != 0:
        fail("%s; stderr:\n%s" % (ended(EXE, status), err))
    expect_log_order(out, START_LOG)
    if CASE == "fullscreen":
        expect_log_order(out, ["after set render func", "Error upon initialization\n"])
    if CASE == "alone" and not 30.0 - uncertainty <= clock_then + ran <= 40.0:
        fail("a run left alone lasted %.2f s by its clock (give or take %.2f s), not just over 30 s"
             % (clock_then + ran, uncertainty))
    # Esc or the close button must end the run before it would end by itself.
    if CASE != "alone" and ran > 28.0:
        fail("the run was not ended by %s (%.1f s)" % ("the close button" if CASE == "close" else "Esc", ran))
    print("ok: %s, %.1f s" % (CASE, ran))


main()
