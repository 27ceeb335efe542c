// A PNG file read back as 8-bit RGB, 3 bytes a pixel, through libpng's simplified API.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // empty when the file cannot be read
};

inline PngPixels ReadPngRgb(const std::string& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    PngPixels pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = PNG_FORMAT_RGB;
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
        pixels.rgb.clear();
        return pixels;
    }
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    return pixels;
}

}  // namespace testing_support
