// The program's icon for desktop menus, drawn from the title picture: the logo's first letter
// on the logo's green, written at the hicolor theme's usual sizes as DIR/NxN/apps/intro.png.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "glyph_strip/glyph_font.h"
#include "host/record/png_file.h"
#include "host/shared/dac_colour.h"
#include "pictures/title_picture.h"

namespace {

// The logo's K with its outline, shadow and glint, the box that holds it in the title picture;
// the E's outline touches it on the right, at column 47.
constexpr int kLetterLeft = 9;
constexpr int kLetterRight = 47;
constexpr int kLetterTop = 2;
constexpr int kLetterBottom = 48;
// The icon's square, the letter in its middle on the logo's green.
constexpr int kSide = 64;
// From a 16-pixel menu entry to a 256-pixel launcher tile; sizes above the square's are whole
// multiples of it, so that its pixels stay sharp squares.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The crop as RGB at `size` x `size`: each output pixel the average of the source area it
// covers, weighted by how much of each source pixel lies in it (nearest for enlargements by
// a whole factor).
std::vector<uint8_t> Resized(const std::vector<uint8_t>& rgb, int side, int size) {
    std::vector<uint8_t> out(static_cast<size_t>(size * size * 3));
    const double step = static_cast<double>(side) / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0}, weight = 0;
            const double x0 = x * step, x1 = x0 + step, y0 = y * step, y1 = y0 + step;
            for (int sy = static_cast<int>(y0); sy < y1 && sy < side; ++sy) {
                const double wy = std::min<double>(y1, sy + 1) - std::max<double>(y0, sy);
                for (int sx = static_cast<int>(x0); sx < x1 && sx < side; ++sx) {
                    const double w = wy * (std::min<double>(x1, sx + 1) - std::max<double>(x0, sx));
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * rgb[static_cast<size_t>((sy * side + sx) * 3 + c)];
                    weight += w;
                }
            }
            for (int c = 0; c < 3; ++c)
                out[static_cast<size_t>((y * size + x) * 3 + c)] =
                    static_cast<uint8_t>(sum[c] / weight + 0.5);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: intro_icon DIR\n");
        return 2;
    }
    try {
        const tools::Picture title =
            tools::MakeTitlePicture(tools::BuildGlyphStrip(GLYPH_ART_PATH));
        const int x0 = kLetterLeft - (kSide - (kLetterRight - kLetterLeft)) / 2;
        const int y0 = kLetterTop - (kSide - (kLetterBottom - kLetterTop)) / 2;
        std::vector<uint8_t> crop;
        for (int y = y0; y < y0 + kSide; ++y) {
            for (int x = x0; x < x0 + kSide; ++x) {
                const bool letter =
                    x >= kLetterLeft && x < kLetterRight && y >= kLetterTop && y < kLetterBottom;
                const uint8_t index = letter
                                          ? title.pixels[static_cast<size_t>(y * title.width + x)]
                                          : tools::TitleBackground;
                for (int c = 0; c < 3; ++c)
                    crop.push_back(host::DacTo8(title.palette[static_cast<size_t>(index * 3 + c)]));
            }
        }
        for (const int size : kSizes) {
            const std::filesystem::path folder =
                std::filesystem::path(argv[1]) /
                (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            std::filesystem::create_directories(folder);
            std::string error;
            if (!host::WriteRgbPng((folder / "intro.png").string(), size, size,
                                   Resized(crop, kSide, size), error)) {
                throw std::runtime_error(error);
            }
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "intro_icon: %s\n", failure.what());
        return 1;
    }
    return 0;
}
