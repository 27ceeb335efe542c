// PNG writing through libpng; errors come back as text, never as a longjmp into the caller.
#include "host/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

// Writes pixels to a PNG through libpng, either directly from RGB or after looking up palette
// indices, which ends in the same writer. Sizes are checked before the file is opened, so a short
// buffer leaves an existing file untouched. Once it is open, a failure removes the file and leaves
// the reason in `error`.
bool WriteRgbPng(const std::string& path, int width, int height, std::span<const uint8_t> rgb,
                 std::string& error) {
    if (rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
        error = "image data is smaller than its size";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok) {
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
                rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
        }
        // A libpng error in the calls below jumps back here with a nonzero value. `rows` is built
        // before this point, so the jump skips no destructor and the cleanup below still runs.
        if (setjmp(png_jmpbuf(png))) {
            ok = false;
        } else {
            png_init_io(png, file);
            png_set_IHDR(png, info, static_cast<png_uint_32>(width),
                         static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            png_write_image(png, rows.data());
            png_write_end(png, nullptr);
        }
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes what stdio still buffers, so a full disk may show up only here.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        // A frame cut short (a full disk) would stay behind as a file no viewer can open.
        std::remove(path.c_str());
        error = "cannot write " + path;
    }
    return ok;
}

bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const uint8_t> indices, std::span<const uint8_t> dac,
                     std::string& error) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // 768 is 256 entries of 3 components, so the highest index, 255, reads bytes 765 to 767 and
    // needs no check of its own.
    if (indices.size() < count || dac.size() < 768) {
        error = "image data is smaller than its size";
        return false;
    }
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c)
            rgb[i * 3 + c] = DacTo8(dac[indices[i] * 3u + c]);
    }
    return WriteRgbPng(path, width, height, rgb, error);
}

}  // namespace host
