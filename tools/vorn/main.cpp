// vorn: inspect and render the intro's content without its window.
#include <cstdio>
#include <vector>

#include "tools/args/args.h"
#include "tools/vorn/commands.h"

namespace {

// Each entry gives the name, the function and the help line; the list order is the order in which
// usage prints them. "song check" is not listed here because runSong forwards it.
const std::vector<args::Subcommand> kCommands = {
    {"log", runLog, "print the scene loader's start-up log (--scene FILE for another scene)"},
    {"textures", runTextures, "build the textures and write each as PNG into DIR"},
    {"meshes", runMeshes, "build the objects and write each as Wavefront OBJ into DIR"},
    {"frame", runFrame, "render the intro's frame (or --scene FILE's) at T seconds into OUT.png, headless"},
    {"capture", runCapture, "render the intro with its music into a video file OUT.mp4, headless"},
    {"song", runSong, "render the song (or --xm FILE) into OUT.wav; 'song check FILE.xm' checks a module"},
    {"play", runPlay, "play an XM module on the audio device"},
    {"preview", runPreviewCommand, "play a scene in a window and show it again whenever it is saved"},
    {"scene", runScene, "write the scene as readable source (text), or compile a source (bytes)"},
};

void usage(FILE* out) {
    std::fprintf(out, "usage: vorn COMMAND [ARGS...]\n\ncommands:\n");
    // %-9s pads names to nine columns, one more than the longest names, "textures" and "preview",
    // so the summaries line up.
    for (const args::Subcommand& c : kCommands) std::fprintf(out, "  %-9s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'vorn COMMAND --help' describes one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // runSubcommand picks the entry named by the first argument; the format string reports a name
    // that matches no entry.
    return args::runSubcommand("vorn", kCommands, usage, "unknown command '%s'", argc, argv);
}
