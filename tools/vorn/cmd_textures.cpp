// vorn textures DIR: builds the embedded scene's textures without a window
// and writes each one as PNG.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/operation_registry.h"
#include "scene/scene_loader.h"
#include "tools/media/png_writer.h"
#include "tools/vorn/commands.h"
#include "tools/vorn/scene_argument.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorn textures [--raw] [--scene FILE] DIR\n"
                 "\n"
                 "Builds the textures of the embedded scene (or of FILE: scene bytes or source)\n"
                 "and writes, for each texture id N:\n"
                 "  DIR/texN.png         the pixels as built (RGBA; alpha is often 0)\n"
                 "  DIR/texN-opaque.png  the same with alpha forced to 255, for viewing\n"
                 "  DIR/texN.raw         with --raw: the 32-bit pixels as in memory (R, G, B, A\n"
                 "                       bytes, top row first)\n"
                 "DIR is created if it does not exist. The scene loader's log goes to stdout.\n");
}

// Writes the pixels as they sit in memory, with no byte conversion.
bool writeRaw(const std::string& path, const Canvas& canvas, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const size_t count = size_t(canvas.pixelCount());
    const bool written = std::fwrite(canvas.pixels.get(), sizeof(Pixel), count, file) == count;
    // errno is saved before fclose can change it, so a failed fwrite reports its own cause and a
    // failed close reports the close's.
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = path + ": " + std::strerror(written ? errno : savedErrno);
        return false;
    }
    return true;
}

// Pixels are stored little-endian, so their bytes already read R, G, B, A.
std::vector<uint8_t> rgbaBytes(const Canvas& canvas, bool opaque) {
    std::vector<uint8_t> bytes(size_t(canvas.pixelCount()) * 4);
    for (size_t i = 0; i < size_t(canvas.pixelCount()); ++i) {
        // Forcing the top byte sets alpha: 0x00123456 becomes 0xFF123456, and its bytes come out
        // as 56 34 12 FF.
        const Pixel p = canvas.pixels[i] | (opaque ? 0xFF000000u : 0u);
        // Bytes are taken by shifting, lowest first, so the output order is the same whatever the
        // host's byte order.
        for (size_t c = 0; c < 4; ++c) bytes[i * 4 + c] = uint8_t(p >> (8 * c));
    }
    return bytes;
}

bool writeTexture(const std::string& dir, const TextureDef& texture, bool raw, std::string& error) {
    const Canvas& canvas = *texture.canvas;
    const std::string stem = dir + "/tex" + std::to_string(texture.id);
    // flipRows false keeps the top row first; each call builds its own RGBA copy of the canvas.
    if (!writePng(stem + ".png", canvas.width, canvas.height, rgbaBytes(canvas, false).data(), false, error)) return false;
    if (!writePng(stem + "-opaque.png", canvas.width, canvas.height, rgbaBytes(canvas, true).data(), false, error)) {
        return false;
    }
    if (raw && !writeRaw(stem + ".raw", canvas, error)) return false;
    // Printed only after every file for this texture has been written.
    std::printf("wrote %s.png (%d x %d)\n", stem.c_str(), canvas.width, canvas.height);
    return true;
}

}  // namespace

int runTextures(int argc, char** argv) {
    bool raw = false;
    const char* dir = nullptr;
    const char* scenePath = nullptr;
    const args::CommandLine line("vorn textures", usage, {args::flag("--raw", raw), sceneOption(scenePath)},
                                 {args::required(dir)});
    int status = 0;
    if (!args::parse(line, argc, argv, status)) return status;

    SceneFile sceneFile;
    // readSceneArgument prints its own error, so only the exit status is set here.
    if (!readSceneArgument("textures", scenePath, sceneFile)) return 1;

    std::error_code ec;
    // The error_code overload does not throw, and a folder that already exists is accepted;
    // is_directory then catches a path that exists but is not a folder, which is reported with the
    // fallback text when ec is clear.
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "vorn textures: %s: cannot create the folder: %s\n", dir,
                     ec ? ec.message().c_str() : "a file of that name is in the way");
        return 1;
    }

    OperationRegistry registry;
    SceneLoadProblems problems;
    const std::vector<uint8_t>& bytes = sceneFile.bytes;
    // The size fits int32_t because readSceneArgument refuses larger files.
    const std::unique_ptr<Scene> scene = loadScene(registry, bytes.data(), int32_t(bytes.size()), &problems);
    // Any loader problem aborts before any texture is built or written.
    if (problems.any()) {
        std::fprintf(stderr, "vorn textures: %s did not load cleanly\n", scenePath ? scenePath : "the embedded scene");
        return 1;
    }
    for (const auto& texture : scene->textures) {
        // Each canvas is built just before it is written; the first write failure stops the loop
        // and leaves the files already written in place.
        texture->build();
        std::string error;
        if (!writeTexture(dir, *texture, raw, error)) {
            std::fprintf(stderr, "vorn textures: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
