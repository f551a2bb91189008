#!/usr/bin/env python3
"""Drives the real intro under X: answers the "Fullscreen?" box, checks the
window, its title and the console log, and ends the run by Esc, by the close
button or by letting it run out. Usage: intro_e2e.py VORN_INTRO CASE"""
import ctypes
import os
import re
import subprocess
import sys
import time

EXE, CASE = sys.argv[1], sys.argv[2]
TOOL = sys.argv[3] if len(sys.argv) > 3 else None  # the vorn tool, for the audio case
TITLE = re.compile(r"^time: \d+\.\d{6}, fps: \d+\.\d{6}$")


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def windows():
    """(id, name, width, height, x, y) of every named top-level window."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    found = []
    for m in re.finditer(r'^\s+(0x[0-9a-f]+) "(.*?)":.*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', out, re.M):
        found.append((m.group(1), m.group(2), int(m.group(3)), int(m.group(4)), int(m.group(5)), int(m.group(6))))
    return found


def wait_for(predicate, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        hit = predicate()
        if hit:
            return hit
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def window_named(pattern):
    return lambda: next((w for w in windows() if re.search(pattern, w[1])), None)


def client_size(wid):
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    return int(re.search(r"Width: (\d+)", out).group(1)), int(re.search(r"Height: (\d+)", out).group(1))


def send_close(wid):
    """What the close button does: WM_DELETE_WINDOW through WM_PROTOCOLS."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    display = x11.XOpenDisplay(None)
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = int(wid, 16)
    event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)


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


def run_intro(answer, audio_file=None, silent_driver=True):
    env = dict(os.environ)
    if silent_driver:
        env["SDL_AUDIODRIVER"] = "dummy"
    if audio_file:
        env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio_file)
    proc = subprocess.Popen([EXE], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    box = wait_for(window_named(r"^Vorn intro system\.$"), 60, "the Fullscreen? box")
    subprocess.run(["xdotool", "key", "--window", box[0], answer], check=True)
    main = wait_for(window_named(TITLE.pattern), 120, "the intro window with its time/fps title")
    return proc, main


def finish(proc, seconds=60):
    try:
        out, err = proc.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the intro did not end")
    return proc.returncode, out.decode(errors="replace"), err.decode(errors="replace")


def press_escape(proc, wid):
    """Esc on the intro's window. Without a window manager a key press can be
    lost to focus races, so it is repeated until the intro has gone."""
    for _ in range(15):
        subprocess.run(["xdotool", "windowraise", wid], capture_output=True)
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], capture_output=True, timeout=5)
        subprocess.run(["xdotool", "key", "Escape"], capture_output=True)
        try:
            proc.wait(timeout=2)
            return
        except subprocess.TimeoutExpired:
            pass


def check_audio():
    """What the device plays is the offline render of the song, frame for frame."""
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        played = os.path.join(tmp, "played.raw")
        proc, main_window = run_intro("Escape", played)
        time.sleep(3.0)
        press_escape(proc, main_window[0])
        status, _, err = finish(proc, 60)
        if status != 0:
            fail("exit status %d; stderr:\n%s" % (status, err))
        rendered = os.path.join(tmp, "rendered.wav")
        subprocess.run([TOOL, "song", rendered, "--seconds", "8"], check=True, capture_output=True)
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


def main():
    if CASE == "audio":
        check_audio()
        return
    if CASE == "no-display":
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        proc = subprocess.run([EXE], capture_output=True, text=True, env=env, timeout=30)
        if proc.returncode == 0 or proc.returncode < 0:
            fail("expected a clean non-zero exit without a display, got %d" % proc.returncode)
        if "display" not in proc.stderr and "window" not in proc.stderr:
            fail("stderr does not say what is missing: %r" % proc.stderr)
        return

    if CASE in ("window", "close", "alone"):
        proc, main_window = run_intro("Escape")
        if client_size(main_window[0]) != (800, 600):
            fail("client area is %dx%d, not 800x600" % client_size(main_window[0]))
        if (main_window[4], main_window[5]) != (0, 0):
            fail("window is at %d,%d, not 0,0" % (main_window[4], main_window[5]))
    elif CASE == "fullscreen":
        # The system's own audio device: on a machine without a sound card the
        # intro says so and runs silent.
        proc, main_window = run_intro("Return", silent_driver=False)
        if main_window[2:] != (800, 600, 0, 0):
            fail("full-screen window is %r, not 800x600 at 0,0" % (main_window[2:],))
    else:
        fail("unknown case " + CASE)

    shown = time.time()
    if CASE in ("window", "fullscreen"):
        time.sleep(1.0)
        press_escape(proc, main_window[0])
    elif CASE == "close":
        time.sleep(1.0)
        send_close(main_window[0])
    status, out, err = finish(proc, 60)
    ran = time.time() - shown
    if status != 0:
        fail("exit status %d; stderr:\n%s" % (status, err))
    expect_log_order(out, START_LOG)
    no_sound_card = CASE == "fullscreen" and not os.path.exists("/dev/snd") and "SDL_AUDIODRIVER" not in os.environ
    if no_sound_card:
        expect_log_order(out, ["after set render func", "Error upon initialization\n"])
    if CASE == "alone" and not 29.0 <= ran <= 40.0:
        fail("a run left alone lasted %.1f s after its window showed, not just over 30 s" % ran)
    # Esc or the close button must end the run before it would end by itself.
    if CASE != "alone" and ran > 28.0:
        fail("the run was not ended by %s (%.1f s)" % ("the close button" if CASE == "close" else "Esc", ran))
    print("ok: %s, %.1f s" % (CASE, ran))


main()
