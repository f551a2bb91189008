#!/usr/bin/env python3
"""The Linux decoder stub around a real program (the system's sh): arguments,
standard input and output, the exit status and a signal reach the program
and come back as they would without the stub, and no file is left behind.
A vorn-pack told that the stub comes from other packer sources than its own
writes nothing and says so.

usage: stub_test.py VORN_PACK STUB_CODE SOURCES
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile


def main():
    pack, stub, sources = sys.argv[1], sys.argv[2], sys.argv[3]
    shell = os.path.realpath(shutil.which("sh"))
    with tempfile.TemporaryDirectory() as work:
        stale = os.path.join(work, "stale-sh")
        other = "0" * len(sources) if sources != "0" * len(sources) else "1" * len(sources)
        refused = subprocess.run([pack, "linux", stub, shell, stale, other], capture_output=True, text=True)
        assert refused.returncode != 0 and not os.path.exists(stale), (refused.returncode, refused.stdout)
        assert "rebuild vorn-pack" in refused.stderr and sources in refused.stderr, refused.stderr

        packed = os.path.join(work, "packed-sh")
        subprocess.run([pack, "linux", stub, shell, packed, sources], check=True, stdout=subprocess.DEVNULL)
        os.chmod(packed, 0o755)
        size = os.path.getsize(packed)
        assert size < os.path.getsize(shell), "packed %d bytes, sh is %d" % (size, os.path.getsize(shell))
        before = set(os.listdir(tempfile.gettempdir()))

        cases = [
            # (arguments after -c SCRIPT, script, stdin, expected stdout, expected status)
            (["zero", "one", "two words"], 'echo "$0|$1|$2"; exit 3', b"", b"zero|one|two words\n", 3),
            (["x"], "cat; echo done", b"from stdin\n", b"from stdin\ndone\n", 0),
            (["x"], "kill -TERM $$", b"", b"", -signal.SIGTERM),
        ]
        for args, script, stdin, stdout, status in cases:
            run = subprocess.run([packed, "-c", script] + args, input=stdin, capture_output=True, timeout=30)
            plain = subprocess.run([shell, "-c", script] + args, input=stdin, capture_output=True, timeout=30)
            assert run.stdout == stdout == plain.stdout, (script, run.stdout, plain.stdout, run.stderr)
            assert run.returncode == status == plain.returncode, (script, run.returncode, plain.returncode)

        after = set(os.listdir(tempfile.gettempdir()))
        left = [name for name in after - before if name.startswith(("vorn", "memfd"))]
        assert not left, "left behind: %s" % left
    print("1 passed, 0 failed")


main()
