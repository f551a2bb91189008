/*
 * Writes an 8-bit RGBA buffer of width × 4 bytes per row to a PNG file through libpng's simplified
 * write API. An empty size is refused before the file is opened, flipRows selects bottom-up row
 * order, and each failure is returned as a message prefixed with the path.
 */
#include "tools/vorn/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    png_image image;
    // The simplified API expects a zeroed png_image, including its opaque field, before the write.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // A negative stride tells libpng the rows are stored bottom-up.
    const png_int_32 stride = png_int_32(width) * 4 * (flipRows ? -1 : 1);
    const bool written = png_image_write_to_stdio(&image, file, 0, rgba, stride, nullptr) != 0;
    // The file is closed before the result is checked, so it is closed on both paths.
    const bool closed = std::fclose(file) == 0;
    if (!written) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    if (!closed) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
