"""vorn capture as a person uses it: the file it writes, checked with
ffprobe and ffmpeg against vorn frame and vorn song; bad input; Ctrl-C.

usage: capture_test.py VORN CASE   (CASE: full, picture-and-sound, odd-rate,
errors, interrupt)
"""
import array
import json
import math
import operator
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

VORN = os.path.abspath(sys.argv[1])
CASE = sys.argv[2]
WORK = tempfile.mkdtemp(prefix="vorn-capture-")


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def run(*args, timeout=900):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout)


def capture(name, *options):
    path = os.path.join(WORK, name)
    result = run(VORN, "capture", path, *options)
    check(result.returncode == 0, f"capture {options} failed:\n{result.stderr}")
    print(result.stdout.strip())
    return path


def probe(path):
    result = run("ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "json", path)
    check(result.returncode == 0, f"ffprobe cannot read {path}: {result.stderr}")
    info = json.loads(result.stdout)
    streams = {s["codec_type"]: s for s in info["streams"]}
    check(set(streams) == {"video", "audio"}, f"streams: {sorted(streams)}")
    return streams, info["format"]


def decoded_sound(path):
    """The decoded sound as 16-bit stereo at 44100 Hz: the decoder drops the
    encoder's priming as the file's edit list says (but keeps the padding of
    the last AAC frame; the length is the container's word)."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"],
                         capture_output=True, check=True).stdout
    return array.array("h", raw)


def wav_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    return array.array("h", data[44:])


def mono(samples):
    return array.array("d", map(operator.add, samples[0::2], samples[1::2]))


def dot(a, b):
    return math.fsum(map(operator.mul, a, b))


def psnr(a, b):
    result = run("ffmpeg", "-hide_banner", "-i", a, "-i", b, "-lavfi", "psnr", "-f", "null", "-")
    for word in result.stderr.split():
        if word.startswith("average:"):
            return float(word[len("average:"):])
    fail(f"no PSNR from ffmpeg:\n{result.stderr}")


def case_full():
    # The default capture: the whole run at 60 fps, 800 x 600.
    path = capture("intro.mp4")
    streams, container = probe(path)
    video, audio = streams["video"], streams["audio"]
    check(video["codec_name"] == "h264" and video["pix_fmt"] == "yuv420p", f"video: {video['codec_name']}")
    check((video["width"], video["height"]) == (800, 600), f"size {video['width']} x {video['height']}")
    check(int(video["nb_read_frames"]) == 1800, f"{video['nb_read_frames']} frames")
    check(video["avg_frame_rate"] == "60/1", f"frame rate {video['avg_frame_rate']}")
    check(audio["codec_name"] == "aac" and audio["sample_rate"] == "44100" and audio["channels"] == 2,
          f"audio: {audio['codec_name']} {audio['sample_rate']} {audio['channels']}")
    for what, duration in (("video", video["duration"]), ("audio", audio["duration"]),
                           ("file", container["duration"])):
        check(abs(float(duration) - 30.0) < 0.001, f"{what} lasts {duration} s")
    check(audio["duration_ts"] == 30 * 44100, f"{audio['duration_ts']} frames of sound")


def case_picture_and_sound():
    path = capture("six.mp4", "--seconds", "6")
    # Frame 300 shows t = 5 s: as vorn frame 5 draws it, and unlike its
    # neighbours a 60th of a second away.
    decoded = os.path.join(WORK, "decoded-5.png")
    subprocess.run(["ffmpeg", "-v", "error", "-ss", "5", "-i", path, "-frames:v", "1", decoded], check=True)
    for t, wanted in (("5", lambda db: db >= 35), ("4.983333", lambda db: db < 35), ("5.016667", lambda db: db < 35)):
        reference = os.path.join(WORK, f"frame-{t}.png")
        result = run(VORN, "frame", t, reference)
        check(result.returncode == 0, result.stderr)
        db = psnr(decoded, reference)
        print(f"PSNR against vorn frame {t}: {db:.2f} dB")
        check(wanted(db), f"PSNR against vorn frame {t}: {db:.2f} dB")

    # The sound is the song from its start, in sync: the first sample sounds
    # with frame 0.
    song = os.path.join(WORK, "song.wav")
    result = run(VORN, "song", song, "--seconds", "6")
    check(result.returncode == 0, result.stderr)
    heard, rendered = decoded_sound(path), wav_samples(song)
    check(len(rendered) == 6 * 44100 * 2, f"{len(rendered) // 2} frames rendered")
    check(len(heard) >= len(rendered), f"{len(heard) // 2} frames heard")
    heard, rendered = mono(heard), mono(rendered)
    # The lag with the best match over a quarter second, within 5 ms.
    start, span, reach = 44100, 11025, 220
    window = rendered[start:start + span]
    lag = max(range(-reach, reach + 1), key=lambda k: dot(window, heard[start + k:start + k + span]))
    a, b = (rendered, heard[lag:]) if lag >= 0 else (rendered[-lag:], heard)
    n = min(len(a), len(b))
    correlation = dot(a[:n], b[:n]) / math.sqrt(dot(a[:n], a[:n]) * dot(b[:n], b[:n]))
    print(f"sound: correlation {correlation:.5f} at an offset of {lag} samples ({lag / 44.1:.2f} ms)")
    check(abs(lag) < 44.1, f"sound is {lag / 44.1:.2f} ms off the picture")
    check(correlation >= 0.99, f"sound correlates {correlation:.5f} with vorn song")


def case_odd_rate():
    # 44100 / 48 is no whole number: the sound still lasts exactly as long as
    # the pictures. A 16:9 size shows the 4:3 picture whole, with side bars.
    path = capture("wide.mp4", "--fps", "48", "--seconds", "1", "--size", "640x360")
    streams, _ = probe(path)
    video, audio = streams["video"], streams["audio"]
    check((video["width"], video["height"]) == (640, 360), f"size {video['width']} x {video['height']}")
    check(int(video["nb_read_frames"]) == 48, f"{video['nb_read_frames']} frames")
    check(audio["duration_ts"] == 44100, f"{audio['duration_ts']} frames of sound for 1 s")
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray",
                          "-"], capture_output=True, check=True).stdout
    check(len(raw) == 640 * 360, "one grey picture")
    # The picture is 480 x 360 from x = 80; a few pixels at its edges blur
    # with the bars.
    def mean(x0, x1):
        values = [raw[y * 640 + x] for y in range(0, 360, 4) for x in range(x0, x1)]
        return sum(values) / len(values)
    bars, picture = (mean(0, 76) + mean(564, 640)) / 2, mean(84, 556)
    print(f"mean grey: bars {bars:.1f}, picture {picture:.1f}")
    check(bars < 2 and picture > 20, f"bars {bars:.1f}, picture {picture:.1f}")
    check(mean(84, 100) > 20 and mean(540, 556) > 20, "the picture does not reach its edges: cropped or shrunk")


def case_errors():
    unwritable = os.path.join(WORK, "no-such-folder", "x.mp4")
    empty = os.path.join(WORK, "empty.bin")
    open(empty, "wb").close()
    cut = os.path.join(WORK, "cut.bin")
    with open(cut, "wb") as f:
        f.write(open(os.path.join(os.path.dirname(__file__), "..", "..", "data", "scene.bin"), "rb").read()[:300])
    cases = [
        (["x.mp4", "--scene", "missing.bin"], 1, "missing.bin", "x.mp4"),
        (["x.mp4", "--scene", empty], 1, "the file is empty", "x.mp4"),
        (["x.mp4", "--scene", cut], 1, "the scene data is malformed", "x.mp4"),
        ([unwritable], 1, "cannot create", unwritable),
        (["x.avix"], 1, "cannot tell a video container", "x.avix"),
        (["x.wav"], 1, "cannot hold H.264", "x.wav"),
        (["x.mp4", "--fps", "0"], 2, "--fps wants", "x.mp4"),
        (["x.mp4", "--fps", "241"], 2, "--fps wants", "x.mp4"),
        (["x.mp4", "--fps", "29.97"], 2, "--fps wants", "x.mp4"),
        (["x.mp4", "--size", "800"], 2, "--size wants", "x.mp4"),
        (["x.mp4", "--size", "800x"], 2, "--size wants", "x.mp4"),
        (["x.mp4", "--size", "x600"], 2, "--size wants", "x.mp4"),
        (["x.mp4", "--size", "801x600"], 2, "--size wants", "x.mp4"),
        (["x.mp4", "--size", "800x600x2"], 2, "--size wants", "x.mp4"),
        (["x.mp4", "--size", "-800x600"], 2, "--size wants", "x.mp4"),
        (["x.mp4", "--size", "0x0"], 2, "--size wants", "x.mp4"),
        (["x.mp4", "--seconds", "0"], 2, "--seconds wants", "x.mp4"),
        (["x.mp4", "--seconds", "31"], 2, "--seconds wants", "x.mp4"),
        (["x.mp4", "--quality", "52"], 2, "--quality wants", "x.mp4"),
        ([], 2, "no output file", None),
    ]
    for args, status, text, left in cases:
        result = subprocess.run([VORN, "capture", *args], cwd=WORK, capture_output=True, text=True, timeout=60)
        print(f"{args}: {result.returncode}: {result.stderr.strip().splitlines()[0]}")
        check(result.returncode == status, f"{args}: status {result.returncode}, wanted {status}")
        check(text in result.stderr, f"{args}: the message does not say '{text}':\n{result.stderr}")
        if left:
            check(not os.path.exists(os.path.join(WORK, left)), f"{args}: left {left} behind")
    # A vorn without vorn-capture beside it (a build without FFmpeg) says so.
    alone = os.path.join(WORK, "alone")
    os.mkdir(alone)
    shutil.copy(VORN, alone)
    result = run(os.path.join(alone, os.path.basename(VORN)), "capture", "x.mp4")
    print(result.stderr.strip().splitlines()[0])
    check(result.returncode == 1 and "not built into this vorn" in result.stderr, result.stderr)


def case_interrupt():
    # Ctrl-C once the capture is under way: the unfinished file goes.
    path = os.path.join(WORK, "stopped.mp4")
    process = subprocess.Popen([VORN, "capture", path], stderr=subprocess.PIPE, text=True)
    first = process.stderr.readline()  # the first progress line: frames are being encoded
    check("frames" in first, f"no progress before the interrupt: {first!r}")
    check(os.path.getsize(path) > 0, "nothing written yet")
    process.send_signal(signal.SIGINT)
    rest = process.communicate(timeout=60)[1]
    print((first + rest).strip())
    check(process.returncode == 130, f"status {process.returncode} after Ctrl-C")
    check("interrupted" in rest, f"no word of the interrupt:\n{rest}")
    check(not os.path.exists(path), "the unfinished file is still there")


try:
    {"full": case_full, "picture-and-sound": case_picture_and_sound, "odd-rate": case_odd_rate,
     "errors": case_errors, "interrupt": case_interrupt}[CASE]()
finally:
    subprocess.run(["rm", "-rf", WORK])
print("ok")
