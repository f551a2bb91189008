/*
 * Runs the capture command. It parses the arguments, loads an optional scene file, works out the
 * frame count, loads the embedded song and opens the video writer, then builds a hidden GL
 * context. Every frame is rendered offscreen at a fixed 800 x 600 and gets exactly its share of
 * mixed sound. Pictures chooses between the intro and a file's timeline, and captureFrames drives
 * render, read-back, mix and write for each frame, while Progress reports on stderr and Timings
 * adds up each stage. SIGINT or SIGTERM sets a shared atomic flag that the frame loop checks,
 * after which the writer discards the partial file.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/intro.h"
#include "app/scene_file_load.h"
#include "app/timeline_frame.h"
#include "data/data.h"
#include "music/output.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "platform/platform.h"
#include "render/direct_gl.h"
#include "render/gl/gl_renderer.h"
#include "scene/scene_uploads.h"
#include "tools/args/args.h"
#include "tools/media/video_writer.h"
#include "tools/capture/capture.h"
#include "tools/vorn/quiet_stdout.h"

namespace {

// The intro draws into an 800 x 600 viewport; other video sizes scale it.
constexpr int kRenderWidth = 800;
constexpr int kRenderHeight = 600;
// The length used when no scene file supplies a timeline end.
constexpr double kIntroSeconds = 30.0;
constexpr int32_t kSoundRate = 44100;
// Upper and lower bounds enforced by the --fps and --size readers.
constexpr int kMaximumFps = 240;
constexpr int kMaximumSide = 7680;
constexpr int kMinimumSide = 16;
// The shell convention for a process ended by SIGINT, 128 + 2.
constexpr int kExitInterrupted = 130;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn capture OUT.mp4 [--scene FILE] [--fps N] [--size WxH] [--seconds S] [--quality Q]\n\n"
                 "Builds the intro exactly as the program does, renders every frame offscreen\n"
                 "(frame i at i / fps seconds) and encodes it with the song, mixed from its\n"
                 "start by the program's own mixer, into a video file: H.264 and AAC, in an\n"
                 "MP4 (or .mkv, .mov) container. Needs no display and no sound card, and\n"
                 "runs as fast as the machine allows.\n\n"
                 "  --scene FILE the scene in FILE (bytes or source) instead, along the camera\n"
                 "               timeline it gives (the intro's when it has none), up to the\n"
                 "               timeline's end\n"
                 "  --fps N      frames per second, 1 to 240 (default 60)\n"
                 "  --size WxH   video size in even pixels (default 800x600); the picture is\n"
                 "               scaled to fit, with black bars where the shape differs\n"
                 "  --seconds S  capture the first S seconds, up to the end (default: all of\n"
                 "               it: 30 for the intro)\n"
                 "  --quality Q  x264's constant rate factor, 0 (lossless) to 51; lower is\n"
                 "               better and larger (default 20)\n\n"
                 "Ctrl-C stops the capture and removes the unfinished file.\n");
}

// Parses base 10 and rejects empty text, trailing characters and anything outside [low, high].
// value is written only on success, so a rejected option keeps its default.
bool parseWhole(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
    value = int(parsed);
    return true;
}

// Splits at the first 'x'. For example, "1920x1080" gives 1920 and 1080, which are both even and
// within 16..7680, while "1921x1080" fails the evenness test. width may already be written when
// height fails, but parse then ends the program with status 2.
bool parseSize(const char* text, int& width, int& height) {
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    const std::string w(text, x);
    return parseWhole(w.c_str(), kMinimumSide, kMaximumSide, width) &&
           parseWhole(x + 1, kMinimumSide, kMaximumSide, height) && width % 2 == 0 && height % 2 == 0;
}

// The first Ctrl-C stops the capture cleanly; a second one ends the program
// at once, as usual.
std::atomic<bool> interrupted{false};
// Only the atomic store happens here, and the frame loop does the cleanup; restoring SIG_DFL lets
// a second signal kill the process at once.
extern "C" void onInterrupt(int signal) {
    interrupted = true;
    std::signal(signal, SIG_DFL);
}

using Clock = std::chrono::steady_clock;
// Uses the steady clock, so changes to the wall clock cannot skew durations or rates.
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Progress on stderr: a bar redrawn in place on a terminal, a plain line
// every few seconds otherwise (a log file or a pipe).
class Progress {
public:
    explicit Progress(int total) : total_(total), terminal_(isatty(STDERR_FILENO) != 0) {}

    // Redraws at most every 0.1 s on a terminal or every 5 s otherwise, but the final frame always
    // prints. For example, 600 of 1800 frames after 10 s shows 60 fps, 20 s left and 10 of 30 bar
    // cells filled.
    void update(int done) {
        const double now = since(start_);
        if (done < total_ && now - shown_ < (terminal_ ? 0.1 : 5.0)) return;
        shown_ = now;
        const double rate = now > 0 ? done / now : 0;
        const double left = rate > 0 ? (total_ - done) / rate : 0;
        if (terminal_) {
            constexpr int kBar = 30;
            // The multiplication is done in 64 bits so that kBar times done cannot overflow int
            // before the division.
            const int filled = int(int64_t(kBar) * done / total_);
            // The %.*s precisions cut the two fixed strings to filled and kBar - filled
            // characters.
            std::fprintf(stderr, "\r[%.*s%.*s] %d/%d frames, %.1f fps, %.0f s left  ", filled,
                         "##############################", kBar - filled, "..............................", done,
                         total_, rate, left);
            if (done == total_) std::fputc('\n', stderr);
        } else {
            std::fprintf(stderr, "vorn capture: %d/%d frames, %.1f fps, %.0f s left\n", done, total_, rate, left);
        }
        std::fflush(stderr);
    }

    // Ends the bar's line when the capture stops early.
    void stop() {
        if (terminal_) std::fputc('\n', stderr);
    }

private:
    int total_;
    bool terminal_;
    Clock::time_point start_ = Clock::now();
    double shown_ = 0;
};

struct Timings {
    double render = 0;
    double readBack = 0;
    double mix = 0;
};

// What is drawn: the intro, or the scene of a file along its timeline.
struct Pictures {
    LoadedSceneFile file;
    Intro* intro = nullptr;

    // A null intro means a scene file was loaded, and buildPictures has set that scene as current.
    void render(float t) const {
        if (intro)
            intro->render(t);
        else
            renderTimelineFrame(file.timeline, t);
    }
};

// The seconds to capture: all up to the end (the intro's, or the scene's
// timeline's), or the first `secondsText`. 0 when they are, else the exit
// status, said on stderr.
int captureLength(const Pictures& pictures, const char* scenePath, const char* secondsText, double& seconds) {
    // A loaded scene takes its end from its timeline; otherwise the intro's 30 s is used.
    const double endSeconds = pictures.file.scene ? double(pictures.file.timeline.end) : kIntroSeconds;
    // The negated comparison also rejects NaN.
    if (!(endSeconds > 0) || !std::isfinite(endSeconds)) {
        std::fprintf(stderr, "vorn capture: %s: its timeline ends at %g s: there is nothing to capture\n",
                     scenePath, endSeconds);
        return 1;
    }
    seconds = endSeconds;
    // With a 30 s end, "12.5" gives 12.5, while "45", "0" or "abc" returns 2.
    if (secondsText && (!args::readNumber(secondsText, seconds) || !(seconds > 0) || seconds > endSeconds)) {
        std::fprintf(stderr, "vorn capture: --seconds wants a number above 0 and up to %g, not '%s'\n", endSeconds,
                     secondsText);
        return 2;
    }
    return 0;
}

// The hidden GL context, the renderer and what is drawn, built with the
// start-up log kept quiet. They stay to the program's end, as in the intro.
bool buildPictures(Pictures& pictures, std::string& error) {
    // Static, so the renderer and the intro outlive this call and stay until program exit.
    static std::unique_ptr<GLRenderer> glRenderer;
    static std::unique_ptr<Intro> intro;
    QuietStdout quiet(true);
    // The context is made at the fixed render size, not the video size; the picture is fitted to
    // --size later.
    if (!platform::createHiddenGLContext(kRenderWidth, kRenderHeight, error)) return false;
    glRenderer = std::make_unique<GLRenderer>(false);
    setRenderer(glRenderer.get());
    if (pictures.file.scene) {
        buildScene(*pictures.file.scene, *glRenderer);
        setScene(pictures.file.scene.get());
    } else {
        intro = std::make_unique<Intro>();
        pictures.intro = intro.get();
    }
    return true;
}

// Renders, reads back and mixes each frame and hands it to the writer, until
// the last frame, a failure or Ctrl-C.
bool captureFrames(const Pictures& pictures, Song& song, int frames, VideoWriter& writer, int fps,
                   Progress& progress, Timings& timing, std::string& error) {
    // RGBA at 4 bytes a pixel, reused for every frame.
    std::vector<uint8_t> pixels(size_t(kRenderWidth) * kRenderHeight * 4);
    std::vector<int16_t> pcm;
    bool ok = true;
    SongRenderer mixer(song, kSoundRate, false);
    int64_t soundDone = 0;
    // The loop also ends after the first failed write or once interrupted is set; the frame in
    // progress is finished first.
    for (int i = 0; i < frames && ok && !interrupted; ++i) {
        Clock::time_point step = Clock::now();
        // Frame i is drawn at i / fps seconds, so frame 90 at 60 fps is at 1.5 s.
        pictures.render(float(double(i) / fps));
        directgl::finish();
        timing.render += since(step);
        step = Clock::now();
        directgl::readPixels(kRenderWidth, kRenderHeight, pixels.data());
        timing.readBack += since(step);
        // Exactly rate / fps frames of sound per picture, kept exact over
        // the whole length when the rate does not divide.
        step = Clock::now();
        // The end is cumulative, so rounding never drifts. At 60 fps each frame gets 735 sound
        // frames; at 144 fps the steps run 306, 306, 306, 307, because the end after n frames is
        // floor(44100 n / 144).
        const int64_t soundEnd = int64_t(i + 1) * kSoundRate / fps;
        // Two int16 samples per sound frame.
        pcm.resize(size_t(soundEnd - soundDone) * 2);
        mixer.render(pcm.data(), int32_t(soundEnd - soundDone));
        soundDone = soundEnd;
        timing.mix += since(step);
        // Sound is written before the picture, and && skips the picture once the sound write
        // fails.
        ok = writer.writeSound(pcm.data(), int32_t(pcm.size() / 2), error) &&
             writer.writePicture(pixels, kRenderWidth, kRenderHeight, error);
        progress.update(i + 1);
    }
    return ok;
}

void report(const char* outPath, const VideoSettings& settings, int frames, const VideoWriter& writer,
            const Timings& timing, double wall, std::clock_t cpuStart) {
    // CPU seconds per video second divides the process time used since cpuStart by this video
    // length.
    const double videoSeconds = double(frames) / settings.fps;
    std::printf("wrote %s: %.3f s, %d frames at %d fps, %d x %d, H.264 with AAC sound at %d Hz\n", outPath,
                videoSeconds, frames, settings.fps, settings.width, settings.height, kSoundRate);
    std::printf("captured in %.1f s (%.2f s of video per second, %.2f CPU seconds per video second): render "
                "%.1f s, read-back %.1f s, mix %.1f s, waiting for the encoder %.1f s; encode %.1f s on its own "
                "thread\n",
                wall, videoSeconds / wall, (double(std::clock() - cpuStart) / CLOCKS_PER_SEC) / videoSeconds,
                timing.render, timing.readBack, timing.mix, writer.waitSeconds(), writer.encodeSeconds());
}

}  // namespace

int captureIntro(int argc, char** argv) {
    const char* outPath = nullptr;
    VideoSettings settings;
    settings.soundRate = kSoundRate;
    const char* secondsText = nullptr;  // checked against the end once the scene is known
    const char* scenePath = nullptr;
    // The value lambdas write straight into settings, so valid --fps, --size and --quality take
    // effect during parse; unset fields keep the VideoSettings defaults.
    const args::CommandLine line(
        "vorn capture", usage,
        {args::value("--fps", "a whole number from 1 to 240",
                     [&](const char* text) { return parseWhole(text, 1, kMaximumFps, settings.fps); }),
         args::value("--size", "WIDTHxHEIGHT in even pixels from 16 to 7680, such as 1920x1080",
                     [&](const char* text) { return parseSize(text, settings.width, settings.height); }),
         args::text("--seconds", secondsText), args::text("--scene", scenePath),
         args::value("--quality", "a whole number from 0 to 51",
                     [&](const char* text) { return parseWhole(text, 0, 51, settings.quality); })},
        {args::required(outPath, "no output file given")});
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;

    std::string error;
    Pictures pictures;
    // The scene is loaded first because its timeline end bounds --seconds.
    if (scenePath) {
        QuietStdout quiet(true);
        if (!loadSceneFile(scenePath, pictures.file, error)) {
            std::fprintf(stderr, "vorn capture: %s\n", error.c_str());
            return 1;
        }
    }
    double seconds = 0;
    status = captureLength(pictures, scenePath, secondsText, seconds);
    if (status != 0) return status;
    // For example, 30 s at 60 fps gives 1800 frames, while 0.001 s at 1 fps rounds to 0 and is
    // raised to 1.
    const int frames = std::max(1, int(std::lround(seconds * settings.fps)));

    // An empty embedded song is reported apart from one that fails to load, which reports its own
    // error.
    std::unique_ptr<Song> song =
        songBytes().empty() ? nullptr : loadSongBytes(songBytes(), "the embedded song", error);
    if (!song) {
        std::fprintf(stderr, "vorn capture: %s\n",
                     songBytes().empty() ? "this build holds no song (data/song.xm is missing)" : error.c_str());
        return 1;
    }
    // The file first: a wrong name fails before the long build.
    VideoWriter writer;
    if (!writer.open(outPath, settings, error)) {
        std::fprintf(stderr, "vorn capture: %s\n", error.c_str());
        return 1;
    }
    // The handlers go in only after the writer is open, so an interrupt always has a file for
    // discard to remove.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    if (!buildPictures(pictures, error)) {
        std::fprintf(stderr, "vorn capture: %s\n", error.c_str());
        return 1;
    }

    Progress progress(frames);
    Timings timing;
    const Clock::time_point start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    const bool ok = captureFrames(pictures, *song, frames, writer, settings.fps, progress, timing, error);
    // The song is released before finish, since all mixing is done by this point.
    freeSong(std::move(song));
    // Checked before ok, so an interrupt wins over a failure in the same run, and the partial file
    // is removed rather than finished.
    if (interrupted) {
        progress.stop();
        writer.discard();
        std::fprintf(stderr, "vorn capture: interrupted; removed the unfinished '%s'\n", outPath);
        return kExitInterrupted;
    }
    // finish runs only when every frame was written, and its error text lands in the same error
    // string.
    if (!ok || !writer.finish(error)) {
        progress.stop();
        std::fprintf(stderr, "vorn capture: %s\n", error.c_str());
        return 1;
    }
    report(outPath, settings, frames, writer, timing, since(start), cpuStart);
    return 0;
}
