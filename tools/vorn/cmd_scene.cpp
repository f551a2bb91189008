// vorn scene text / vorn scene bytes: the scene as readable source and back,
// exactly.
#include <cstdio>
#include <string>
#include <vector>

#include "scene/source/scene_compiler.h"
#include "scene/source/scene_file.h"
#include "scene/source/scene_writer.h"
#include "tools/vorn/commands.h"
#include "tools/vorn/scene_argument.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn scene text [--scene FILE] [--sizes] [OUT]\n"
                 "       vorn scene bytes IN OUT\n"
                 "\n"
                 "text   writes the scene source of the embedded scene (or of FILE, bytes or\n"
                 "       source) into OUT, or to standard output without OUT. Compiling it gives\n"
                 "       the same bytes back, whatever they are: what has no structure is kept\n"
                 "       as hexadecimal bytes. A source's timeline is written too.\n"
                 "       --sizes  a comment on each block and record with the bytes it takes\n"
                 "bytes  compiles the scene source IN (or copies scene bytes) into the scene\n"
                 "       bytes OUT. A timeline in the source is not part of the bytes.\n"
                 "\n"
                 "A file is read as source when it holds no byte 0 and starts with white\n"
                 "space, '#', '/' or a letter; otherwise as bytes. An error in a source is\n"
                 "reported as FILE:LINE:COLUMN with the line and a caret, and nothing is\n"
                 "written. OUT is written whole or not at all (a temporary file, then a rename).\n"
                 "\n"
                 "The format, in short (scene/source/README.md has it all):\n"
                 "  texture sky 0 {                        # a name (optional), then the id\n"
                 "    size 256 256\n"
                 "    layer replace {                      # replace, add, subtract, multiply\n"
                 "      Clouds firstOctave 3 colour 0x006f4f3f   # only the parameters given\n"
                 "    }\n"
                 "  }\n"
                 "  material chrome 2 { texture1 sky texture2 0 }   # lit, smooth, colour too\n"
                 "  object knot 1 {\n"
                 "    SweptTube curveScale 2 radius 0.2 rings 100 segments 24 curve 1\n"
                 "    material chrome\n"
                 "    scale 0.7 0.7 0.7                    # also position, rotation\n"
                 "    animate rotationZ sine amplitude 1 frequency 6.28\n"
                 "  }\n"
                 "  view 0 { objects knot 0 }              # object names or list positions\n"
                 "  timeline { end 30 shot 0 { view 0 eye 0 0 -5 centre 0 0 0 up 0 1 0 rate 0.05 } }\n"
                 "Comments start with '#' or '//'. Colours are 0xAABBGGRR (red in the low byte).\n");
}

// Turns scene bytes, and a source's timeline, into source text. It checks that the text compiles
// back to the same bytes, then writes it to OUT, or to stdout when OUT is absent.
int runText(int argc, char** argv) {
    const char* scenePath = nullptr;
    const char* outPath = nullptr;
    SceneWriteOptions options;
    const args::CommandLine line("vorn scene text", usage,
                                 {args::flag("--sizes", options.sizes), sceneOption(scenePath)},
                                 {args::optional(outPath)});
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;

    SceneFile scene;
    if (!readSceneArgument("scene text", scenePath, scene)) return 1;

    const std::string text = writeSceneSource(scene.bytes, scene.timeline, options);
    // The writer promises the bytes back; a text that does not give them is
    // a fault of this program, and is not handed out.
    SceneFile again;
    std::string error;
    // Only the bytes are compared, since the timeline is not part of them. A compile failure
    // prints the compiler's message; when the text compiles but the bytes differ, the message
    // printed after the first line is empty.
    if (!compileSceneSource(text, "(written source)", again, error) || again.bytes != scene.bytes) {
        std::fprintf(stderr,
                     "vorn scene text: internal error: the source written does not compile back to the "
                     "same bytes\n%s\n",
                     error.c_str());
        return 1;
    }
    if (!outPath) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // The flush comes here so that a failed write of the buffered text turns into status 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // The text's characters are passed as bytes; OUT is either replaced whole or left as it was.
    if (!writeFileWhole(outPath, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error)) {
        std::fprintf(stderr, "vorn scene text: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// IN and OUT are collected as free words rather than as required ones, so the count is checked
// here: anything but two prints the usage with status 2.
int runBytes(int argc, char** argv) {
    std::vector<const char*> paths;
    args::CommandLine line("vorn scene bytes", usage, {});
    line.rest = &paths;
    line.wordShape = args::WordShape::kNoDashOrLoneDash;
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;
    if (paths.size() != 2) {
        std::fprintf(stderr, "vorn scene bytes: needs IN and OUT\n\n");
        usage(stderr);
        return 2;
    }
    SceneFile scene;
    std::string error;
    // IN goes through the same reading as --scene: a source is compiled and bytes are copied as
    // they are. A timeline in the source is dropped, because only the bytes are written.
    if (!readSceneArgument("scene bytes", paths[0], scene)) return 1;
    if (!writeFileWhole(paths[1], scene.bytes, error)) {
        std::fprintf(stderr, "vorn scene bytes: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Dispatches on the first word to text or bytes. Both subcommands share the one usage text, which
// describes both.
int runScene(int argc, char** argv) {
    return args::runSubcommand("vorn scene", {{"text", runText}, {"bytes", runBytes}}, usage,
                               "unknown subcommand '%s' (text or bytes)", argc, argv);
}
