#!/usr/bin/env python3
"""Drives `vorn preview` under X as a demo maker would: starts it on a copy
of the embedded scene's source, pauses and moves to an exact moment with the keys,
saves a changed scene and sees it at that moment, the very frame `vorn frame
--scene` draws of the same file; saves a broken scene and sees the last good
frame stay while the title names the error; plays on, and quits with Esc.
Each key is pressed once (down, about 0.1 s, up); nothing is retried. A vorn
ending in .exe is the Windows build, run under Wine.

Usage: preview_e2e.py VORN SCENE.vorn CASE
  CASE: edit (the whole round, pictures compared), reload (start, one
  reload seen in the title, Esc: what Wine is asked)."""
import os
import re
import subprocess
import sys
import tempfile
import time

from x11_session import (STARTED, X11, client_size, command, ended, fail, focus, is_windows, press, utf8_title_of,
                         wait_for, window_named, write_png)

VORN, ORIGINAL, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
WORK = tempfile.TemporaryDirectory(prefix="vorn-preview-e2e-")
SCENE = os.path.join(WORK.name, "scene.vorn")
NAME = os.path.basename(SCENE)
HERE = os.path.dirname(os.path.abspath(__file__))
DASH = " \u2014 "


# The sources saved over the first, as a maker edits them.
CLOUDS = b"Clouds firstOctave 3 endOctave 8 amplitude 90 colour 0x006f4f3f"


def changed_scene(original):
    """Texture 0's first layer colour, its green raised: the tube's chrome changes."""
    if CLOUDS not in original:
        fail("the source lacks the line this test edits: %r" % CLOUDS)
    return original.replace(CLOUDS, CLOUDS.replace(b"0x006f4f3f", b"0x006fcf3f"), 1)


def broken_scene(original):
    """A misspelt parameter, as a maker's slip."""
    return original.replace(CLOUDS, CLOUDS.replace(b" colour ", b" colur "), 1)


def broken_error(original, path=SCENE):
    """The first line of the compiler's message about broken_scene: the file
    (as named on the command line on the console, by its name alone in the
    title), the place, what is wrong."""
    at = original.index(CLOUDS) + CLOUDS.index(b" colour ") + 1
    line = original.count(b"\n", 0, at) + 1
    column = at - (original.rfind(b"\n", 0, at) + 1) + 1
    return "%s:%d:%d: error: Clouds has no parameter 'colur'; did you mean 'colour'?" % (path, line, column)


def save(data):
    # Written in place, as editors do by default.
    with open(SCENE, "wb") as f:
        f.write(data)


def title_pattern(seconds, state, error=None):
    """The title at a moment in a state; an error, when shown, comes first."""
    shown = re.escape(error + DASH) if error else ""
    return "^" + shown + re.escape("vorn preview" + DASH + NAME + DASH) + seconds + re.escape(" s" + DASH + state)


def wait_title(wid, pattern, what, seconds=20):
    seen = [""]

    def shows():
        seen[0] = utf8_title_of(wid)
        return re.search(pattern, seen[0])
    end = time.time() + seconds
    while time.time() < end:
        if shows():
            return
        time.sleep(0.05)
    fail("timed out waiting for %s: the title is %r" % (what, seen[0]))


def key(wid, name, seconds, state):
    """One key press, then the title that must follow it."""
    press(name)
    wait_title(wid, title_pattern(re.escape(seconds), state) + "$", "%s: %s s, %s" % (name, seconds, state))


def frame_of(scene_bytes, t, name):
    """What `vorn frame --scene` draws of this source at t."""
    scene = os.path.join(WORK.name, name + ".vorn")
    with open(scene, "wb") as f:
        f.write(scene_bytes)
    png = os.path.join(WORK.name, name + ".png")
    result = subprocess.run(command(VORN, "frame", str(t), png, "--scene", scene), capture_output=True, text=True)
    if result.returncode != 0:
        fail("vorn frame --scene %s: %s" % (scene, result.stderr))
    return png


def same_picture(picture_png, expected_png, pixels, level):
    """At most `pixels` pixels differ, none by more than `level` (scripts/png-difference)."""
    result = subprocess.run([sys.executable, os.path.join(HERE, "..", "..", "scripts", "png-difference"),
                             picture_png, expected_png, str(pixels), str(level)], capture_output=True, text=True)
    return result.returncode == 0, result.stdout.strip()


# The window's depth buffer has 32 bits under Mesa on X, vorn frame's
# offscreen one the 16 the intro asks for: where surfaces nearly meet, a few
# pixels fall the other way (some 230 of 480,000, by a few levels). Another
# scene, or one drawn at another moment, differs in tens of thousands.
def as_vorn_frame_draws(picture_png, expected_png):
    return same_picture(picture_png, expected_png, 1000, 24)


def start():
    # A device that plays into nothing: the song runs at its pace unheard.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    proc = subprocess.Popen(command(VORN, "preview", SCENE, "--at", "3"), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    STARTED.append(proc)
    window = wait_for(window_named("^" + re.escape("vorn preview" + DASH + NAME)), 120, "the preview window")
    wait_title(window[0], title_pattern(r"\d+\.\d", "playing") + "$", "the running title")
    return proc, window[0]


def finish(proc, wid):
    focus(wid)
    press("Escape")
    try:
        out, err = proc.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        fail("Esc did not end the preview")
    if proc.returncode != 0:
        fail("%s; stderr:\n%s" % (ended(VORN, proc.returncode), err.decode(errors="replace")))
    return out.decode(errors="replace"), err.decode(errors="replace")


def check_edit():
    original = open(ORIGINAL, "rb").read()
    save(original)
    x11 = X11()
    proc, wid = start()
    if client_size(wid) != (800, 600):
        fail("the window is %dx%d, not 800x600" % client_size(wid))
    focus(wid)
    press("space")
    wait_title(wid, title_pattern(r"\d+\.\d", "paused") + "$", "paused by Space")
    key(wid, "Home", "0.0", "paused")
    key(wid, "Right", "1.0", "paused")
    key(wid, "shift+Right", "6.0", "paused")
    key(wid, "Left", "5.0", "paused")

    def picture():
        return x11.picture(wid, 800, 600)

    def as_png(pixels, name):
        path = os.path.join(WORK.name, name + ".png")
        write_png(path, 800, 600, pixels)
        return path

    # Frames are drawn over and over while paused: the one on screen is the
    # moment's, as a process of its own draws it.
    shown = picture()
    same, how = as_vorn_frame_draws(as_png(shown, "shown-original"), frame_of(original, 5, "original"))
    if not same:
        fail("the window at 5.0 s is not vorn frame's picture of the same scene: " + how)

    changed = changed_scene(original)
    save(changed)
    expected = frame_of(changed, 5, "changed")
    wait_for(lambda: picture() != shown, 20, "the saved scene on screen")
    reloaded = picture()
    same, how = as_vorn_frame_draws(as_png(reloaded, "shown-changed"), expected)
    if not same:
        fail("the reloaded scene at 5.0 s is not vorn frame's picture of it: " + how)
    if not re.search(title_pattern(r"5\.0", "paused") + "$", utf8_title_of(wid)):
        fail("the reload moved the moment or left an error: %r" % utf8_title_of(wid))

    save(broken_scene(original))
    wait_title(wid, title_pattern(r"5\.0", "paused", broken_error(original, NAME)) + "$", "the error in the title")
    if picture() != reloaded:
        fail("a broken scene did not leave the last good frame on screen")

    press("space")
    wait_title(wid, title_pattern(r"(5\.[1-9]|[6-9]\.\d)", "playing", broken_error(original, NAME)),
               "playing on from 5.0 s")
    out, err = finish(proc, wid)
    if NAME + " reloaded" not in out:
        fail("the console does not report the reload:\n" + out)
    if "vorn preview: " + broken_error(original) not in err:
        fail("the console does not show the error:\n" + err)
    print("ok: reloaded at the same moment, the same frame as vorn frame; the broken scene kept the last good one")


def check_reload():
    original = open(ORIGINAL, "rb").read()
    save(original)
    proc, wid = start()
    save(broken_scene(original))
    wait_title(wid, "^" + re.escape(broken_error(original, NAME) + DASH), "the error in the title", 60)
    save(changed_scene(original))
    wait_title(wid, title_pattern(r"\d+\.\d", "playing") + "$", "the title without the error", 60)
    out, _ = finish(proc, wid)
    if NAME + " reloaded" not in out:
        fail("the console does not report the reload:\n" + out)
    print("ok: started, reloaded, ended by Esc")


if CASE == "edit":
    check_edit()
elif CASE == "reload":
    check_reload()
else:
    fail("unknown case " + CASE)
