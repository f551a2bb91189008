/*
 * Writes and reads 8-bit RGBA PNG files through stb, turning every failure into a message that
 * begins with the path. writePng streams the encoder's output to the file through a callback that
 * notes a short write, and reports encoding, writing and closing failures separately. readPng
 * decodes through stb and copies the pixels into the caller's vector.
 */
#include "tools/media/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

struct FileSink {
    FILE* file;
    bool failed;
};

void writeToFile(void* context, void* data, int size) {
    auto* sink = static_cast<FileSink*>(context);
    // Once a write has come up short, later chunks are skipped rather than written.
    if (!sink->failed && std::fwrite(data, 1, size_t(size), sink->file) != size_t(size)) sink->failed = true;
}

}  // namespace

bool writePng(const std::string& path, int32_t width, int32_t height, const uint8_t* rgba, bool flipRows,
              std::string& error) {
    if (width <= 0 || height <= 0) {
        error = path + ": cannot write an empty image (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    FileSink sink{file, false};
    // stb keeps this flip setting globally, so it is set on every call and does not carry over
    // from an earlier one.
    stbi_flip_vertically_on_write(flipRows ? 1 : 0);
    // The row stride is width * 4: rows are packed with no padding between them.
    const bool encoded = stbi_write_png_to_func(writeToFile, &sink, width, height, 4, rgba, width * 4) != 0;
    // errno is saved before fclose can change it, so a failed write reports the write's reason and
    // a failed close reports the close's.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!encoded) {
        error = path + ": cannot encode the image (out of memory)";
        return false;
    }
    if (sink.failed || !closed) {
        error = path + ": " + std::strerror(sink.failed ? writeErrno : errno);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, int32_t& width, int32_t& height, std::vector<uint8_t>& rgba,
             std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb expand grey, grey-alpha and RGB files to RGBA; channels
    // receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_file(file, &w, &h, &channels, 4);
    std::fclose(file);
    if (!pixels) {
        error = path + ": " + stbi_failure_reason();
        return false;
    }
    width = w;
    height = h;
    rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}
