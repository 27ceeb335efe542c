// The floor: grey cobbles laid in four staggered rows, each cobble a rounded block of its own
// width and shade, domed and lit from the same side as the walls. The rows wrap round the
// tile, so the pavement runs on without a seam.
#include <algorithm>
#include <cmath>
#include <vector>

#include "painters.h"

namespace texture_sheet {
namespace {

constexpr uint8_t Brightest = 115;
constexpr uint8_t DarkestCobble = 124;
constexpr uint8_t Black = 127;

constexpr int Rows = 4;
constexpr int RowHeight = Size / Rows;

struct Cobble {
    double left;  // first column, may be negative: the row wraps
    double width;
    double tone;
};

// Widths of 12 to 20 pixels that fill the 64 columns of a row exactly.
std::vector<Cobble> LayRow(Random& random, double offset) {
    std::vector<Cobble> row;
    double left = offset;
    double remaining = Size;
    while (remaining > 0) {
        double width = remaining <= 22 ? remaining : random.Range(12, 20);
        if (remaining - width < 12 && remaining - width > 0) width = remaining / 2;
        row.push_back({left, width, random.Range(0.65, 1.1)});
        left += width;
        remaining -= width;
    }
    return row;
}

// Signed distance to a rounded rectangle's outline, positive inside.
double InsideRoundedBox(double px, double py, double half_w, double half_h, double corner) {
    const double qx = std::abs(px) - (half_w - corner);
    const double qy = std::abs(py) - (half_h - corner);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return -(std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - corner);
}

}  // namespace

Image PaintCobbleFloor() {
    Random random(0xC0BB1Eu);
    std::vector<std::vector<Cobble>> rows;
    for (int r = 0; r < Rows; ++r) {
        // Every other row shifted by about half a cobble, as a paver lays them.
        rows.push_back(LayRow(random, (r % 2) * 8.0 + random.Range(-2.5, 2.5)));
    }
    const Field bumps = TileableNoise(random, 8, 3);
    const Field grain = TileableNoise(random, 16, 3);
    const Field outline = TileableNoise(random, 8, 2);

    Field height, tone, edge;
    for (int y = 0; y < Size; ++y) {
        const int r = y / RowHeight;
        const double py = y + 0.5 - (r * RowHeight + RowHeight / 2.0);
        for (int x = 0; x < Size; ++x) {
            // The cobble of this row whose centre is nearest round the torus.
            const Cobble* own = nullptr;
            double px = 0;
            for (const Cobble& cobble : rows[static_cast<size_t>(r)]) {
                const double d = Wrapped(x + 0.5 - (cobble.left + cobble.width / 2.0));
                if (std::abs(d) <= cobble.width / 2.0 + 1e-9 && own == nullptr) {
                    own = &cobble;
                    px = d;
                }
            }
            const double e =
                InsideRoundedBox(px, py, own->width / 2.0 - 0.3, RowHeight / 2.0 - 0.3, 6.0) +
                1.4 * outline.At(x, y) + 0.5;
            const double t = std::clamp(e / 3.5, 0.0, 1.0);
            height.At(x, y) =
                e <= 0.0 ? e * 0.4
                         : 5.0 * std::sqrt(1.0 - (1.0 - t) * (1.0 - t)) + 0.7 * bumps.At(x, y);
            tone.At(x, y) = own->tone + 0.12 * grain.At(x, y);
            edge.At(x, y) = e;
        }
    }

    const Field light = LightFromUpperLeft(height);
    Image image{};
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const double e = edge.At(x, y);
            uint8_t index;
            if (e <= 0.0) {
                index = e < -0.9 ? Black : e < -0.3 ? Black - 1 : Black - 2;
            } else {
                const double occlusion = 0.6 + 0.4 * std::clamp(e / 2.5, 0.0, 1.0);
                const double brightness =
                    1.12 * tone.At(x, y) * occlusion * (0.1 + 1.1 * light.At(x, y));
                const double shade = std::round((1.0 - std::clamp(brightness, 0.0, 1.0)) *
                                                (DarkestCobble - Brightest) * 1.2);
                index = static_cast<uint8_t>(
                    std::clamp(Brightest + shade, double{Brightest}, double{DarkestCobble + 1}));
            }
            image[static_cast<size_t>(y * Size + x)] = index;
        }
    }
    return image;
}

}  // namespace texture_sheet
