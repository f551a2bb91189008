#include "tools/preview/preview_run.h"

#include <cstdio>
#include <optional>

#include "app/frame_loop.h"
#include "app/gl_window.h"
#include "app/intro.h"
#include "app/timeline_frame.h"
#include "platform/audio_device.h"
#include "platform/platform.h"
#include "base/thread.h"
#include "tools/preview/preview_clock.h"
#include "tools/preview/preview_music.h"
#include "tools/preview/preview_scene.h"

namespace {

constexpr const char* kDash = " \xe2\x80\x94 ";  // an em dash, in UTF-8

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
    if (error.empty()) return title;
    // A title bar has room for little, and window managers cut a long title
    // in its middle: the error comes first, its file without the folder, so
    // that the place stays in view.
    std::string line = error.substr(0, error.find('\n'));
    const size_t at = line.find(name + ":");
    if (at != std::string::npos && at > 0 && (line[at - 1] == '/' || line[at - 1] == '\\') &&
        line.find(' ') > at) {
        line.erase(0, at);
    }
    return line + kDash + title;
}

namespace {

// One run of the window: keys, looks at the files, frames, until Esc or the
// close button.
class PreviewLoop {
public:
    PreviewLoop(PreviewScene& scene, PreviewMusic& music, const std::string& songName, double start)
        : scene_(scene), music_(music), songName_(songName), clock_(start, 0.0) {
        timer_.start();  // its 0 is the clock's
        music_.follow(clock_.playing(), clock_.position());
    }

    void run() {
        for (;;) {
            const double frameStart = timer_.elapsed();
            if (!takeMessages()) return;
            if (frameStart >= nextLook_) {
                nextLook_ = frameStart + kPreviewLookSeconds;
                report(scene_.reloadIfChanged(), scene_.name(), sceneError_);
                report(music_.reloadIfChanged(clock_.playing(), clock_.position()), songName_, songError_);
            }
            if (clock_.advance(timer_.elapsed(), scene_.timeline().end)) music_.follow(true, 0);
            if (!glWindow.active) {
                platform::sleepMilliseconds(10);
                continue;
            }
            drawFrame();
            const double left = kPreviewFrameSeconds - (timer_.elapsed() - frameStart);
            if (left > 0) platform::sleepMilliseconds(int32_t(left * 1000));
        }
    }

private:
    // False once the run is to end.
    bool takeMessages() {
        platform::Message message;
        while (platform::peekMessage(message)) {
            if (message.type == platform::MessageType::Quit) return false;
            if (message.type == platform::MessageType::KeyDown) press(uint8_t(message.wParam & 0xFF));
            windowProc(message);
        }
        return !escapeRequested();
    }

    void press(uint8_t key) {
        // A held Space repeats its key-down: it pauses or plays once.
        if (key == kSpaceKey && glWindow.keyDown[key]) return;
        if (clock_.press(key, glWindow.keyDown[kShiftKey] != 0, scene_.timeline().end))
            music_.follow(clock_.playing(), clock_.position());
    }

    void drawFrame() {
        const std::string& error = sceneError_.empty() ? songError_ : sceneError_;
        const std::string shown = previewTitle(scene_.name(), clock_.position(), clock_.playing(), error);
        if (shown != title_) {
            title_ = shown;
            platform::setWindowTitle(title_.c_str());
        }
        renderTimelineFrame(scene_.timeline(), float(clock_.position()));
        platform::swapBuffers();
    }

    PreviewScene& scene_;
    PreviewMusic& music_;
    const std::string& songName_;
    Timer timer_;
    PreviewClock clock_;
    double nextLook_ = 0;
    std::string sceneError_;
    std::string songError_;
    std::string title_;
};

}  // namespace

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
            PreviewLoop(scene, music, options.songPath, options.startSeconds).run();
        }
    }
    closeWindow();
    return status;
}
