#include "tools/preview/preview_run.h"

#include <cstdio>
#include <optional>

#include "app/frame_loop.h"
#include "app/gl_window.h"
#include "app/intro.h"
#include "app/timeline_frame.h"
#include "platform/audio_device.h"
#include "platform/platform.h"
#include "platform/thread.h"
#include "tools/preview/preview_clock.h"
#include "tools/preview/preview_music.h"
#include "tools/preview/preview_scene.h"

namespace {

constexpr const char* kDash = " \xe2\x80\x94 ";  // an em dash, in UTF-8

struct Errors {
    std::string scene;
    std::string song;
    const std::string& shown() const { return scene.empty() ? song : scene; }
};

// A reload's outcome on the console: the whole message of a failure (a
// source's caret lines included), one line for a success.
void report(const std::optional<std::string>& outcome, const std::string& name, std::string& error) {
    if (!outcome) return;
    error = *outcome;
    if (error.empty()) {
        std::printf("vorn preview: %s reloaded\n", name.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "vorn preview: %s\n", error.c_str());
    }
}

bool openWindow(std::string& error) {
    if (!platform::createWindow("vorn preview", kViewportWidth, kViewportHeight, false, error)) return false;
    if (!platform::createGLContext(platform::PixelFormat{}, error)) return false;
    platform::showWindow();
    return true;
}

void closeWindow() {
    platform::destroyGLContext();
    platform::destroyWindow();
}

}  // namespace

std::string previewTitle(const std::string& name, double seconds, bool playing, const std::string& error) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    std::string title = std::string("vorn preview") + kDash + name + kDash + time + kDash +
                        (playing ? "playing" : "paused");
    if (!error.empty()) title += kDash + error.substr(0, error.find('\n'));
    return title;
}

int runPreview(const PreviewOptions& options) {
    std::string error;
    if (!openWindow(error)) {
        std::fprintf(stderr, "vorn preview: %s\n", error.c_str());
        closeWindow();
        return 1;
    }
    int status = 0;
    {
        PreviewScene scene(options.scenePath);
        PreviewMusic music(options.songPath);
        if (!scene.load(error) || !music.load(error)) {
            std::fprintf(stderr, "vorn preview: %s\n", error.c_str());
            status = 1;
        } else {
            if (!music.openDevice(platform::systemAudioDevice()))
                std::fprintf(stderr, "vorn preview: the audio device cannot be opened; the preview runs silent\n");
            Timer timer;
            timer.start();
            PreviewClock clock(options.startSeconds, timer.elapsed());
            music.follow(clock.playing(), clock.position());
            Errors errors;
            std::string title;
            double nextLook = 0;
            for (bool quit = false; !quit;) {
                const double frameStart = timer.elapsed();
                platform::Message message;
                while (!quit && platform::peekMessage(message)) {
                    quit = message.type == platform::MessageType::Quit;
                    if (message.type == platform::MessageType::KeyDown) {
                        const auto key = uint8_t(message.wParam & 0xFF);
                        // A held Space repeats its key-down: it pauses or plays once.
                        const bool repeat = glWindow.keyDown[key] != 0;
                        if (!(repeat && key == kSpaceKey) &&
                            clock.press(key, glWindow.keyDown[kShiftKey] != 0, scene.timeline().end))
                            music.follow(clock.playing(), clock.position());
                    }
                    windowProc(message);
                }
                if (quit || escapeRequested()) break;
                if (frameStart >= nextLook) {
                    nextLook = frameStart + kPreviewLookSeconds;
                    report(scene.reloadIfChanged(), scene.name(), errors.scene);
                    report(music.reloadIfChanged(clock.playing(), clock.position()), options.songPath, errors.song);
                }
                if (clock.advance(timer.elapsed(), scene.timeline().end)) music.follow(true, 0);
                if (!glWindow.active) {
                    platform::sleepMilliseconds(10);
                    continue;
                }
                const std::string shown = previewTitle(scene.name(), clock.position(), clock.playing(), errors.shown());
                if (shown != title) {
                    title = shown;
                    platform::setWindowTitle(title.c_str());
                }
                renderTimelineFrame(scene.timeline(), float(clock.position()));
                platform::swapBuffers();
                const double left = kPreviewFrameSeconds - (timer.elapsed() - frameStart);
                if (left > 0) platform::sleepMilliseconds(int32_t(left * 1000));
            }
        }
    }
    closeWindow();
    return status;
}
