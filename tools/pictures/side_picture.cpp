// Paints the side picture: a fluted column with gold rings, carrying the logo's left end,
// with ivy winding up around its shaft. Its own colours lie outside entries 86 to 175,
// which the picture show turns into a ramp.
#include "pictures/side_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pictures/logo.h"

namespace tools {
namespace {

constexpr int Width = 100, Height = 200;
constexpr Ramp Stone{48, 37};
constexpr Ramp Leaves{176, 16};
constexpr Ramp Vine{192, 8};
constexpr Ramp ShowRamp{86, 90};  // what the picture show makes of 86..175, for review

constexpr float Axis = 50;
constexpr int AbacusTop = 50, EchinusTop = 56, NeckTop = 63, ShaftTop = 66;
constexpr int ShaftBottom = 184, BaseTop = 187, PlinthTop = 194;
constexpr float Pi = std::numbers::pi_v<float>;

// The ivy leaf, pointing up and to the side it grows on; digits are shades, 1 darkest.
constexpr const char* LeafArt[] = {
    "...4...", "..454..", ".34543.", "3455432", "2345432", ".23432.", "...21..",
};
constexpr int LeafSize = 7;

float ShaftHalfWidth(int y) {
    // A slight entasis: widest a third of the way up.
    const float t = static_cast<float>(y - ShaftTop) / static_cast<float>(ShaftBottom - ShaftTop);
    return 15.5f + 1.0f * std::sin(Pi * (0.25f + 0.75f * t));
}

// The column's outline at row y: its half width, or 0 above and outside it.
float HalfWidth(int y) {
    if (y < AbacusTop) return 0;
    if (y < EchinusTop) return 27;
    if (y < NeckTop) {
        const float t =
            static_cast<float>(y - EchinusTop) / static_cast<float>(NeckTop - EchinusTop);
        return 25 - 7 * t * t;
    }
    if (y < ShaftTop) return 18;
    if (y <= ShaftBottom) return ShaftHalfWidth(y);
    if (y < BaseTop) return 18;
    if (y < PlinthTop) {
        const float t = static_cast<float>(y - BaseTop) / static_cast<float>(PlinthTop - BaseTop);
        return 19 + 3 * std::sin(Pi * t);
    }
    return 26;
}

// Brightness of the column's stone at (x, y), lit from the upper left; and whether the
// pixel is one of the gold rings instead.
float ColumnShade(int x, int y, bool& gold) {
    const float hw = HalfWidth(y);
    const float cx = (static_cast<float>(x) + 0.5f - Axis) / hw;  // -1 .. 1 across
    const float grain = TileNoise(static_cast<float>(x), static_cast<float>(y), 16, 64, 4, 3);
    const float round = std::sqrt(Clamp01(1 - cx * cx));
    float lit = Clamp01(0.5f - 0.5f * cx + 0.3f * round);
    gold = (y >= NeckTop && y < ShaftTop) || y == ShaftBottom + 1 || y == ShaftBottom + 2;
    if (gold) return Clamp01(lit + (y == NeckTop || y == ShaftBottom + 1 ? 0.25f : 0.0f));
    if (y < EchinusTop) return y == AbacusTop ? 0.95f : Clamp01(0.6f - 0.3f * cx + 0.15f * grain);
    if (y < NeckTop)
        return Clamp01(lit * 0.9f + 0.12f * grain - 0.05f * static_cast<float>(y - EchinusTop));
    if (y <= ShaftBottom) {
        // Twelve flutes round the shaft, of which six or so face the viewer.
        const float angle = std::asin(std::clamp(cx, -1.0f, 1.0f));
        const float flute = std::cos(angle * 12);
        lit = Clamp01(lit + 0.12f * flute * round - (std::abs(cx) > 0.93f ? 0.15f : 0.0f));
        return Clamp01(lit * (0.85f + 0.25f * grain));
    }
    if (y >= PlinthTop)
        return y == PlinthTop ? 0.9f
                              : Clamp01(0.5f - 0.25f * cx + 0.15f * grain -
                                        0.03f * static_cast<float>(y - PlinthTop));
    return Clamp01(lit + 0.1f * grain);
}

struct Ivy {
    std::vector<int> shade = std::vector<int>(Width * Height, 0);  // 0 none, else 1..5 leaf, 9 vine
    std::vector<bool> front = std::vector<bool>(Width * Height, false);
};

// The vine winds up the shaft once every 58 rows; a leaf sprouts every few pixels, on the
// side it is growing towards.
Ivy GrowIvy() {
    Ivy ivy;
    auto put = [&](int x, int y, int value, bool in_front) {
        if (x < 0 || x >= Width || y < 0 || y >= Height) return;
        const size_t i = static_cast<size_t>(y * Width + x);
        if (ivy.shade[i] != 0 && ivy.front[i] && !in_front) return;
        ivy.shade[i] = value;
        ivy.front[i] = in_front;
    };
    int leaf = 0;
    // Two stems, half a turn apart; the second stops short of the capital.
    for (int stem = 0; stem < 2; ++stem) {
        for (int y = ShaftBottom; y >= (stem == 0 ? NeckTop - 4 : ShaftTop + 40); --y) {
            const float phase =
                static_cast<float>(y) * 2 * Pi / 58 + 0.7f + Pi * static_cast<float>(stem);
            const float radius = HalfWidth(std::clamp(y, ShaftTop, ShaftBottom)) + 1.2f;
            const float vx = Axis + radius * std::sin(phase);
            const bool in_front = std::cos(phase) > 0;
            put(static_cast<int>(std::floor(vx)), y, 9, in_front);
            put(static_cast<int>(std::floor(vx + 0.7f)), y, 9, in_front);
            if (y % 4 == stem * 2) {
                ++leaf;
                const bool right = leaf % 2 == 0;
                const int lx = static_cast<int>(vx) + (right ? 0 : 1 - LeafSize),
                          ly = y - LeafSize + 2;
                for (int r = 0; r < LeafSize; ++r) {
                    for (int c = 0; c < LeafSize; ++c) {
                        const char ch = LeafArt[r][right ? c : LeafSize - 1 - c];
                        if (ch != '.') put(lx + c, ly + r, ch - '0', in_front || (leaf % 3 == 0));
                    }
                }
            }
        }
    }
    return ivy;
}

void PaintPalette(PaletteBytes& p) {
    PaintSandstone(p, Stone);
    SetEntry(p, SideBackground, BackgroundGreen);
    PaintRamp(p, ShowRamp, {BackgroundGreen, {0, 19, 63}, {32, 41, 63}, {63, 63, 63}});
    PaintRamp(p, Leaves, {{1, 7, 3}, {4, 18, 5}, {12, 32, 8}, {28, 46, 14}, {44, 58, 26}});
    PaintRamp(p, Vine, {{4, 3, 1}, {14, 9, 4}, {26, 18, 9}});
    for (int e = Vine.first + Vine.count; e < 256; ++e)
        SetEntry(p, e, BackgroundGreen);
}

}  // namespace

Picture MakeSidePicture(const Picture& title) {
    Picture side{Width, Height, std::vector<uint8_t>(Width * Height, SideBackground),
                 title.palette};
    PaintPalette(side.palette);

    // The top rows repeat the logo's left end, so the copy leaves it as it was.
    for (int y = 0; y < LogoRows; ++y) {
        for (int x = 0; x < Width; ++x) {
            side.pixels[static_cast<size_t>(y * Width + x)] =
                title.pixels[static_cast<size_t>(y * title.width + x)];
        }
    }
    const Ivy ivy = GrowIvy();
    for (int y = LogoRows; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const size_t i = static_cast<size_t>(y * Width + x);
            const float hw = HalfWidth(y);
            const bool column = hw > 0 && std::abs(static_cast<float>(x) + 0.5f - Axis) < hw;
            uint8_t& out = side.pixels[i];
            if (ivy.shade[i] != 0 && (ivy.front[i] || !column)) {
                out = ivy.shade[i] == 9 ? Shade(Vine, ivy.front[i] ? 0.6f : 0.3f, x, y)
                                        : Shade(Leaves,
                                                (static_cast<float>(ivy.shade[i]) - 0.5f) / 5 *
                                                    (ivy.front[i] ? 1.0f : 0.6f),
                                                x, y);
                continue;
            }
            if (!column) continue;
            bool gold = false;
            float t = ColumnShade(x, y, gold);
            // The ivy in front casts a shadow down and to the right.
            if (x > 0 && y > 0) {
                const size_t s = static_cast<size_t>((y - 1) * Width + x - 1);
                if (ivy.shade[s] != 0 && ivy.front[s]) t *= 0.55f;
            }
            out = gold ? Shade(LogoGold, 0.2f + 0.75f * t, x, y) : Shade(Stone, t, x, y);
        }
    }
    return side;
}

}  // namespace tools
