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
  console output must be the same bytes), window-manager (a windowed run under
  openbox, maximised, minimised and restored as a person does it through the
  manager), ctrl-c (Windows: Ctrl+C during a full-screen run gives the display
  mode back)."""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from x11_session import (STARTED, X11, client_size, command, ended, fail, focus, is_windows, press, title_of,
                         viewable, wait_for, window_named, windows)

EXE, CASE = sys.argv[1], sys.argv[2]
OTHER = sys.argv[3] if len(sys.argv) > 3 else None
SONG = sys.argv[4] if len(sys.argv) > 4 else None
TITLE = re.compile(r"^time: \d+\.\d{6}, fps: \d+\.\d{6}$")
SCRATCH = tempfile.TemporaryDirectory(prefix="vorn-e2e-")


WINE = is_windows(EXE)
# A Windows Yes/No box has no Cancel: Escape does nothing there, N answers No.
YES_KEY = "Return"


def no_key(exe):
    return "n" if is_windows(exe) else "Escape"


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
    named = window_named(r"^Vorn intro system\.$")
    box = wait_for(named, 60, "the Fullscreen? box of %s" % exe)
    focus(box[0])
    press(key)
    # A person sees the box go once answered; should it stay, the key was
    # lost, and that is what a failure must say (not a wait for the window).
    wait_for(lambda: not named(), 60, "the Fullscreen? box of %s to go after one %s press" % (exe, key))


def run_intro(answer, audio="silent", exe=EXE):
    proc = subprocess.Popen(command(exe), stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment(exe, audio))
    STARTED.append(proc)
    answer_box(exe, answer)
    # The title is set by the first frame drawn: the window is up and running.
    main = wait_for(window_named(TITLE.pattern), 180, "the intro window of %s with its time/fps title" % exe)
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


def clock_reading(wid):
    """The intro's clock in its title, and the moment it was read."""
    return clock_of(title_of(wid)), time.time()


def clock_lag(wid, since):
    """How far the intro's clock has fallen behind the wall clock since the
    reading `since`: a title that is a frame old lags by that frame only."""
    clock, wall = clock_reading(wid)
    if clock is None:
        fail("the window title no longer shows the time: %r" % title_of(wid))
    return (wall - since[1]) - (clock - since[0]), clock


def wm_state(wid):
    return subprocess.run(["xprop", "-id", wid, "_NET_WM_STATE"], capture_output=True, text=True).stdout


def start_window_manager():
    """openbox on this display, as a viewer's desktop has a manager. It names
    itself on the root window before it has finished starting, and a window
    mapped in between may stay unmapped: it is ready once it has run its
    startup command."""
    ready = os.path.join(SCRATCH.name, "window-manager-ready")
    manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + ready],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    STARTED.append(manager)
    wait_for(lambda: os.path.exists(ready), 20, "openbox to finish starting")
    if "Openbox" not in subprocess.run(["wmctrl", "-m"], capture_output=True, text=True).stdout:
        fail("openbox started but wmctrl does not see it manage the display")
    return manager


def check_window_manager():
    """Maximise, minimise and restore through the manager: the clock runs on
    through all of it (the time is the wall clock's, whether frames are drawn
    while minimised or not), and Esc still ends the run."""
    proc, main_window = run_intro(no_key(EXE))
    wid = main_window[0]
    start = clock_reading(wid)

    subprocess.run(["wmctrl", "-i", "-r", wid, "-b", "add,maximized_vert,maximized_horz"], check=True)
    wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in wm_state(wid), 20, "the manager to maximise the window")
    # Drawing goes on: the title's clock moves while we watch.
    moved_from = clock_reading(wid)
    wait_for(lambda: clock_reading(wid)[0] != moved_from[0], 20, "the maximised intro to draw a frame")
    maximised_lag, _ = clock_lag(wid, start)
    if maximised_lag > 1.5:
        fail("the clock lags %.1f s behind after maximising" % maximised_lag)

    before = clock_reading(wid)
    subprocess.run(["xdotool", "windowminimize", wid], check=True)
    wait_for(lambda: not viewable(wid), 20, "the manager to minimise (unmap) the window")
    minimised = time.time()
    time.sleep(3.0)
    subprocess.run(["wmctrl", "-i", "-a", wid], check=True)
    wait_for(lambda: viewable(wid), 20, "the manager to restore the window")
    minimised = time.time() - minimised
    # The first frames after the restore: the title shows the clock again.
    wait_for(lambda: clock_reading(wid)[0] != before[0], 20, "the restored intro to draw a frame")
    lag, clock = clock_lag(wid, before)
    if lag > 1.5:
        fail("the clock fell %.1f s behind the wall clock while the window was minimised for %.1f s (it stood "
             "still?)" % (lag, minimised))

    focus(wid)
    pressed = clock_reading(wid)
    press("Escape")
    status, out, err = finish(proc, 60)
    ended_at = pressed[0] + (time.time() - pressed[1])
    if status != 0:
        fail("%s; stderr:\n%s" % (ended(EXE, status), err))
    expect_log_order(out.decode(errors="replace"), START_LOG)
    # Left alone it ends once its clock passes 30 s.
    if ended_at >= 29.5:
        fail("Esc did not end the run after the restore: it ended by itself at %.1f s" % ended_at)
    print("ok: window-manager, clock %.1f s behind the wall clock after maximising, %.1f s after %.1f s minimised "
          "(%.1f s at the restore); Esc at %.1f s" % (maximised_lag, lag, minimised, clock, pressed[0]))


def check_ctrl_c():
    """Ctrl+C at the console of a full-screen run: the display comes back to
    its mode. Xvfb cannot change modes; a Wine virtual desktop can, and keeps
    a mode that nobody restores. Another program holds the desktop open, so
    that it outlives the intro as a real display does."""
    desktop = "vorn-ctrl-c"
    name = "^%s - Wine desktop$" % desktop
    launch = ["wine", "explorer", "/desktop=%s,1024x768" % desktop]
    holder = subprocess.Popen(launch + ["ping", "-n", "600", "127.0.0.1"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        screen = wait_for(window_named(name), 60, "the Wine desktop")
        if screen[2:4] != (1024, 768):
            fail("the Wine desktop starts at %dx%d, not 1024x768" % screen[2:4])
        # Its own process group, as a program started from a terminal is: the
        # terminal's Ctrl+C is SIGINT to that group.
        proc = subprocess.Popen(launch + [EXE], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=environment(EXE, "none"), start_new_session=True)
        STARTED.append(proc)
        wait_for(window_named(r"^Vorn intro system\.$"), 60, "the Fullscreen? box")
        # Inside a Wine desktop the keys go to the desktop's X window.
        focus(screen[0])
        press(YES_KEY)
        wait_for(window_named(TITLE.pattern), 180, "the intro window with its time/fps title")

        def size():
            return next((w[2:4] for w in windows() if re.search(name, w[1])), None)
        if size() != (800, 600):
            fail("the full-screen intro runs, yet the display is %r, not 800x600" % (size(),))
        os.killpg(proc.pid, signal.SIGINT)
        finish(proc, 60)
        end = time.time() + 10
        while time.time() < end and size() != (1024, 768):
            time.sleep(0.05)
        if size() != (1024, 768):
            fail("after Ctrl+C the display stayed at %r, not back to 1024x768" % (size(),))
        print("ok: Ctrl+C ended the full-screen intro and the display is back at 1024x768")
    finally:
        os.killpg(holder.pid, signal.SIGKILL)
        holder.wait()


def main():
    if CASE == "window-manager":
        manager = start_window_manager()
        try:
            check_window_manager()
        finally:
            # The display outlives this case: later ones run without a manager.
            if manager.poll() is None:
                manager.terminate()
                manager.wait()
        return
    if CASE == "ctrl-c":
        check_ctrl_c()
        return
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
