/*
 * Turns the preview command's line into PreviewOptions and hands them to runPreview, whose status
 * becomes the command's. The scene is an optional plain word, the song comes from --xm, and --at
 * takes a start of 0 seconds or more. A path not given stays empty, which runPreview takes as the
 * scene or song held in the program.
 */
#include <clocale>
#include <cstdio>
#include <cstring>

#include "tools/preview/preview_run.h"
#include "tools/args/args.h"
#include "tools/vorn/commands.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn preview [SCENE] [--xm SONG] [--at SECONDS]\n\n"
                 "Opens an 800 x 600 window that plays the scene in SCENE (bytes or source;\n"
                 "default: the embedded scene) along its camera timeline (the intro's when it\n"
                 "has none), with the XM song SONG (default: the embedded song) on the audio\n"
                 "device. Both files are watched: a saved scene is built again and shown at\n"
                 "the same moment, a saved song restarts there. A scene or song that does not\n"
                 "read, compile or load leaves the last good one playing; the window's title\n"
                 "and the console say what is wrong (one that cannot be had at the start ends\n"
                 "the command). At the timeline's end the preview loops to 0.\n\n"
                 "  --xm SONG      the song to play\n"
                 "  --at SECONDS   start at this moment instead of 0\n\n"
                 "keys: Space pause / play, Left / Right one second back / on (with Shift:\n"
                 "five), Home to the start, Esc quits.\n\n"
                 "Without a sound card the preview runs silent (SDL_AUDIODRIVER=dummy gives a\n"
                 "device that plays into nothing).\n");
}

}  // namespace

int runPreviewCommand(int argc, char** argv) {
    PreviewOptions options;
    const char* scenePath = nullptr;
    const char* songPath = nullptr;
    const args::CommandLine line("vorn preview", usage,
                                 {args::text("--xm", songPath),
                                  args::value("--at", "a time in seconds, 0 or more",
                                              [&](const char* text) {
                                                  // The number is read straight into the options, and
                                                  // a negative value fails the option.
                                                  return args::readNumber(text, options.startSeconds) &&
                                                         options.startSeconds >= 0;
                                              })},
                                 {args::optional(scenePath)});
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;
    // Only the paths that were given are copied from argv into the options; the others keep their
    // empty defaults.
    if (scenePath) options.scenePath = scenePath;
    if (songPath) options.songPath = songPath;
    // SDL hands window titles to X in the locale's character set, and the
    // title's dashes (and a source's text in an error) need UTF-8; C.UTF-8
    // when the environment names another. Only character types change.
    const char* locale = std::setlocale(LC_CTYPE, "");
    // A locale whose name holds "UTF-8" or "utf8" is kept. No locale, or any other one such as
    // "C", is replaced by C.UTF-8; if that one is not available either, setlocale fails and the
    // earlier locale stays.
    if (!locale || (!std::strstr(locale, "UTF-8") && !std::strstr(locale, "utf8"))) std::setlocale(LC_CTYPE, "C.UTF-8");
    return runPreview(options);
}
