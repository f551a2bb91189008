#!/usr/bin/env python3
"""Peak resident memory of one whole run of the intro (needs a display).

Answers the Fullscreen? box with Escape (a window), lets the run end by itself
after its 30 seconds, and prints the maximum resident set size that
/usr/bin/time -v reports. usage: intro_peak_memory.py VORN_INTRO
"""
import os
import re
import subprocess
import sys
import tempfile
import time


def box_window():
    # The box title is stored as UTF-8, which xdotool search misses.
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    m = re.search(r'^\s+(0x[0-9a-f]+) "Vorn intro system\."', out, re.M)
    return m.group(1) if m else None


def main():
    intro = sys.argv[1]
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        proc = subprocess.Popen(["/usr/bin/time", "-v", "-o", report.name, intro],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        end = time.time() + 20
        while (wid := box_window()) is None:
            if time.time() > end or proc.poll() is not None:
                proc.kill()
                sys.exit("intro_peak_memory: the Fullscreen? box did not show")
            time.sleep(0.1)
        subprocess.run(["xdotool", "key", "--window", wid, "Escape"], check=True)
        try:
            status = proc.wait(timeout=90)
        except subprocess.TimeoutExpired:
            proc.kill()
            sys.exit("intro_peak_memory: the intro did not end")
        text = open(report.name).read()
        if status != 0:
            sys.exit("intro_peak_memory: the intro ended with status %d" % status)
        kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
        print("vorn-intro (30 s run): peak RSS %.1f MB" % (kb / 1024))


main()
