// The wall: rounded field stones of mixed sizes packed in dark mortar. The stones are the
// cells of a power diagram on the torus (each centre weighted by its stone's size), so they
// pack like rubble and tile without a seam; each is domed and lit from the upper left.
#include <algorithm>
#include <cmath>
#include <vector>

#include "painters.h"

namespace texture_sheet {
namespace {

constexpr uint8_t Brightest = 128;
constexpr uint8_t DarkestStone = 140;
constexpr uint8_t Black = 143;

struct Stone {
    double x, y;
    double radius;
    double tone;  // how light the stone's rock is
};

// Dart throwing on the torus: big stones first, then smaller ones into the gaps.
std::vector<Stone> PlaceStones(Random& random) {
    std::vector<Stone> stones;
    for (int attempt = 0; attempt < 4000; ++attempt) {
        const double radius = attempt < 1500 ? random.Range(7.5, 10.5) : random.Range(4.5, 7.0);
        const Stone stone{random.Range(0, Size), random.Range(0, Size), radius,
                          random.Range(0.72, 1.0)};
        const bool fits = std::none_of(stones.begin(), stones.end(), [&](const Stone& other) {
            const double dx = Wrapped(other.x - stone.x), dy = Wrapped(other.y - stone.y);
            const double gap = 0.92 * (other.radius + stone.radius);
            return dx * dx + dy * dy < gap * gap;
        });
        if (fits) stones.push_back(stone);
    }
    return stones;
}

}  // namespace

Image PaintStoneWall() {
    Random random(0x57043u);
    const std::vector<Stone> stones = PlaceStones(random);
    const Field bumps = TileableNoise(random, 8, 3);
    const Field grain = TileableNoise(random, 16, 3);
    const Field outline = TileableNoise(random, 4, 2);

    Field height, tone, edge;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // The nearest stone in the power metric, and the distance to its cell's border.
            std::vector<double> dx(stones.size()), dy(stones.size()), power(stones.size());
            size_t own = 0;
            for (size_t i = 0; i < stones.size(); ++i) {
                dx[i] = Wrapped(stones[i].x - x);
                dy[i] = Wrapped(stones[i].y - y);
                power[i] = dx[i] * dx[i] + dy[i] * dy[i] - stones[i].radius * stones[i].radius;
                if (power[i] < power[own]) own = i;
            }
            // The two nearest borders, rounded into each other where they meet, so the
            // stones get round corners instead of polygon points.
            double nearest = 1e9, second = 1e9;
            for (size_t j = 0; j < stones.size(); ++j) {
                if (j == own) continue;
                const double ex = dx[j] - dx[own], ey = dy[j] - dy[own];
                const double b = (power[j] - power[own]) / (2.0 * std::sqrt(ex * ex + ey * ey));
                if (b < nearest) {
                    second = nearest;
                    nearest = b;
                } else {
                    second = std::min(second, b);
                }
            }
            const double corner = 3.5;
            const double cx = std::max(corner - nearest, 0.0), cy = std::max(corner - second, 0.0);
            const double border = std::max(nearest, corner) - std::sqrt(cx * cx + cy * cy);
            // A wobbly joint line, so the stones are not polygons.
            const double e = border - 1.3 + 0.9 * outline.At(x, y);
            const Stone& stone = stones[own];
            const double d = std::sqrt(dx[own] * dx[own] + dy[own] * dy[own]) / stone.radius;
            // A quarter-round rim where the stone meets the mortar, a gentle dome over it.
            const double rim = 3.2;
            const double t = std::clamp(e / rim, 0.0, 1.0);
            const double dome = std::max(0.0, 1.0 - d * d) * 0.35 * stone.radius;
            height.At(x, y) = e <= 0.0 ? e * 0.4
                                       : rim * std::sqrt(1.0 - (1.0 - t) * (1.0 - t)) + dome +
                                             0.9 * bumps.At(x, y);
            tone.At(x, y) = stone.tone + 0.07 * grain.At(x, y);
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
                // The mortar: black deep in the joint, a step lighter at its lips.
                index = e < -0.6 ? Black : Black - 1;
            } else {
                const double occlusion = 0.55 + 0.45 * std::clamp(e / 2.5, 0.0, 1.0);
                const double brightness =
                    tone.At(x, y) * occlusion * (0.25 + 0.85 * light.At(x, y));
                const double shade = std::round((1.0 - std::clamp(brightness, 0.0, 1.0)) *
                                                (DarkestStone - Brightest) * 1.15);
                index = static_cast<uint8_t>(
                    std::clamp(Brightest + shade, double{Brightest}, double{DarkestStone + 1}));
            }
            image[static_cast<size_t>(y * Size + x)] = index;
        }
    }
    return image;
}

}  // namespace texture_sheet
