/*
 * Renders one frame of the intro, or of a scene file along its timeline, in a hidden 800 x 600 GL
 * context and writes it as a PNG. runFrame reads the options and the time. renderFrame loads the
 * file if one is given, makes the context, builds and draws, and reads the pixels back. The alpha
 * bytes are then made opaque before writePng, and printWritten says which shot and scene time the
 * moment fell in. The caller holds the loaded file, so the scene stays alive while drawn and
 * printWritten can still reach its timeline.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/intro.h"
#include "app/scene_file_load.h"
#include "app/timeline_frame.h"
#include "platform/platform.h"
#include "render/direct_gl.h"
#include "render/gl/gl_renderer.h"
#include "scene/scene_uploads.h"
#include "tools/args/args.h"
#include "tools/vorn/commands.h"
#include "tools/media/png_writer.h"
#include "tools/vorn/quiet_stdout.h"
#include "tools/vorn/scene_argument.h"

namespace {

// The size of the hidden context, of the pixels read back and of the PNG written: all three use
// these two values and must agree.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn frame T OUT.png [--scene FILE] [--client-memory] [--log]\n\n"
                 "Builds the intro exactly as the program does and renders its frame at T\n"
                 "seconds (0 to 30; the cut to the second shot is at 15) into an 800 x 600\n"
                 "PNG, without showing a window. Works without a display through the\n"
                 "offscreen video driver.\n\n"
                 "  --scene FILE     the scene in FILE (bytes or source) instead, along the\n"
                 "                   camera timeline it gives (the intro's when it has none)\n"
                 "  --client-memory  draw from the renderer's own copies of the geometry\n"
                 "                   instead of buffer objects (the picture is the same)\n"
                 "  --log            print the start-up log the intro prints\n");
}

// Builds the intro (or the scene in `scenePath`, kept in `file`) in a hidden
// window and reads its frame at `t` into `pixels`. False after saying why.
bool renderFrame(const char* scenePath, bool clientMemory, bool showLog, float t, LoadedSceneFile& file,
                 std::vector<uint8_t>& pixels) {
    // The start-up log is held back for the whole load, build and draw unless --log asks for it;
    // the guard ends with this function, before the "wrote" line is printed.
    QuietStdout quiet(!showLog);
    std::string error;
    // The file is read before any context is made, so a bad scene fails before a window exists.
    if (scenePath && !loadSceneFile(scenePath, file, error)) {
        std::fprintf(stderr, "vorn frame: %s\n", error.c_str());
        return false;
    }
    if (!platform::createHiddenGLContext(kWidth, kHeight, error)) {
        std::fprintf(stderr, "vorn frame: %s\n", error.c_str());
        return false;
    }
    // Static, so the renderer outlives this function while it stays the renderer set with
    // setRenderer; the client-memory choice is made when it is first built.
    static GLRenderer glRenderer(clientMemory);
    setRenderer(&glRenderer);
    if (file.scene) {
        buildScene(*file.scene, glRenderer);
        setScene(file.scene.get());
        // A scene from a file is drawn at t along the file's timeline; without a file, the intro
        // draws its own frame at t.
        renderTimelineFrame(file.timeline, t);
    } else {
        static Intro intro;
        intro.render(t);
    }
    // Four bytes per pixel: 800 x 600 x 4 = 1,920,000 bytes.
    pixels.resize(size_t(kWidth) * kHeight * 4);
    directgl::readPixels(kWidth, kHeight, pixels.data());
    return true;
}

// Shots are counted from 1 in the message. With a loaded scene, the shot comes from the file's
// timeline; otherwise it comes from the intro's own shot lookup.
void printWritten(const char* outPath, const LoadedSceneFile& file, double t) {
    if (file.scene) {
        const TimelinePosition position = positionAt(file.timeline, float(t));
        std::printf("wrote %s: frame at %.3f s, shot %d, scene time %.4f\n", outPath, t, position.index + 1,
                    double(position.sceneTime));
        return;
    }
    Shot shot = shotAt(float(t));
    std::printf("wrote %s: frame at %.3f s, shot %d, scene time %.4f\n", outPath, t, shot.view + 1,
                double(shot.sceneTime));
}

}  // namespace

int runFrame(int argc, char** argv) {
    const char* timeText = nullptr;
    const char* outPath = nullptr;
    bool clientMemory = false;
    bool showLog = false;
    const char* scenePath = nullptr;
    args::CommandLine line("vorn frame", usage,
                           {args::flag("--client-memory", clientMemory), args::flag("--log", showLog),
                            sceneOption(scenePath)},
                           {args::required(timeText), args::required(outPath)});
    line.wordShape = args::WordShape::kAnyButOptions;
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;
    double t = 0;
    // A time below 0 is refused with status 2, like a usage error; there is no upper bound, so a
    // time past 30 is passed on as it is.
    if (!args::readNumber(timeText, t) || t < 0) {
        std::fprintf(stderr, "vorn frame: '%s' is not a time in seconds\n", timeText);
        return 2;
    }

    LoadedSceneFile file;
    std::vector<uint8_t> pixels;
    if (!renderFrame(scenePath, clientMemory, showLog, float(t), file, pixels)) return 1;
    // The screen shows no alpha: the picture is written opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::string error;
    if (!writePng(outPath, kWidth, kHeight, pixels.data(), true, error)) {
        std::fprintf(stderr, "vorn frame: %s\n", error.c_str());
        return 1;
    }
    // This is printed only once the PNG is written.
    printWritten(outPath, file, t);
    return 0;
}
