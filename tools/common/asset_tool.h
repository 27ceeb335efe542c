// The frame of every generator in tools/: `--cpp FILE` writes the built-in data as C++ source,
// `--png DIR` writes it as images for review.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tools {

// One byte array of the built-in data, as `const uint8_t Name[size]`.
struct ByteArray {
    std::string name;
    std::vector<uint8_t> bytes;
};

// One image for review: indices and a 768-byte palette of 6-bit components.
struct ReviewImage {
    std::string file_name;  // e.g. "title_picture.png"
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> palette;
    int zoom = 1;  // nearest-neighbour enlargement for small images
};

struct AssetOutput {
    std::string header;  // included by the generated source, e.g. "intro/assets/glyph_strip.h"
    std::string name_space = "intro";  // the header's: the show's data, or the host's
    std::vector<ByteArray> arrays;
    std::vector<ReviewImage> images;
};

// Parses the command line, builds the data with `make` (which may throw std::runtime_error
// with a reason, for instance when a rule of the data is broken) and writes what was asked.
int RunAssetTool(int argc, char** argv, const std::function<AssetOutput()>& make);

}  // namespace tools
