// Paints the title picture. The arcade is built from functions of x mod 64, so its stonework
// repeats every bay and the bay cut out for the rotozoom tiles without a seam; only the view
// through the arches, which the columns frame, differs from bay to bay.
#include "pictures/title_picture.h"

#include <algorithm>
#include <cmath>

#include "glyph_strip/glyph_font.h"
#include "intro/display/text_writer.h"
#include "pictures/logo.h"

namespace tools {
namespace {

constexpr int Width = 320, Height = 200;

// Art entries: all of them lie where the reveal's last fade takes them away.
constexpr uint8_t ArtBackground = 40;  // the background colour, kept by the art
constexpr Ramp Sky{41, 24};
constexpr Ramp Moon{65, 8};
constexpr Ramp FarHills{73, 16};
constexpr Ramp NearHills{89, 16};
constexpr Ramp Water{105, 24};
constexpr Ramp Stone{129, 48};
constexpr Ramp Rule{177, 16};
constexpr Ramp Ivy{193, 16};
constexpr Ramp Stars{25, 5};
constexpr Ramp Lamps{240, 6};

// Rows of the picture's parts.
constexpr int RuleTop = 50, RuleBottom = 59;
constexpr int BandTop = 60, BandBottom = 84;
constexpr int ArtTop = 85;
constexpr int Bay = 64;            // the arcade repeats every 64 columns
constexpr int CorniceBottom = 98;  // last row of the entablature
constexpr int Spring = 128;        // where the arches spring from the capitals
constexpr float ArchRadius = 24;   // inner radius of an arch
constexpr float RingWidth = 6;     // the arch stones around it
constexpr int CapitalTop = 126, ShaftTop = 133, ShaftBottom = 181, BaseBottom = 187;
constexpr int FloorTop = 188;
constexpr int Horizon = 163;  // the far shore of the lake

// Noise that repeats with the bays, for the stonework, and noise that does not, for the view.
float Noise(float x, float y, float cell, int octaves, uint32_t seed) {
    return TileNoise(x, y, cell, Bay, octaves, seed);
}
float WideNoise(float x, float y, float cell, int octaves, uint32_t seed) {
    return TileNoise(x, y, cell, 1024, octaves, seed);
}

// --- The view through the arches -----------------------------------------------------------

constexpr float MoonX = 99, MoonY = 119, MoonRadius = 8.5f;

// Far mountains with ridged peaks, and low wooded hills on the near shore.
float FarHillTop(float x) {
    const float n = WideNoise(x, 7, 64, 3, 11);
    const float ridge = 1 - std::abs(2 * n - 1);
    return Horizon - 5 - 26 * ridge * ridge;
}
float NearHillTop(float x) {
    return Horizon - 1 - 10 * std::pow(WideNoise(x + 300, 3, 16, 4, 12), 1.5f) -
           1.5f * WideNoise(x * 4, 5, 4, 1, 13);
}

// A castle on the near shore of the last bay: towers, battlements and a few lit windows.
// 0 where there is none, 1 for its dark stone, 2 for a window.
int CastleAt(int x, int y) {
    auto box = [&](int x0, int x1, int y0, int y1) {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    };
    auto battlement = [&](int x0, int x1, int y0) {
        return box(x0, x1, y0 + 2, Horizon) || (box(x0, x1, y0, y0 + 1) && (x - x0) % 3 != 2);
    };
    const bool roof = y >= 121 && y <= 131 && std::abs(x - 274) * 2 <= (y - 121) * 1 + 1;
    const bool stone = battlement(281, 295, 136) || battlement(271, 277, 132) || roof ||
                       battlement(298, 303, 142) || battlement(266, 309, 151) ||
                       box(274, 274, 118, 121);
    if (!stone) return 0;
    const int windows[][2] = {{284, 141}, {291, 141}, {287, 146}, {274, 137},
                              {300, 147}, {269, 156}, {306, 156}, {288, 156}};
    for (const auto& w : windows) {
        if (x == w[0] && (y == w[1] || y == w[1] + 1)) return 2;
    }
    return 1;
}

// The landscape seen through the arches at (x, y), as an entry.
uint8_t View(int x, int y) {
    const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
    const float mdx = fx - MoonX, mdy = fy - MoonY;
    const float moon_distance = std::sqrt(mdx * mdx + mdy * mdy);
    if (y < Horizon) {
        if (moon_distance < MoonRadius) {
            // A full moon, lit from a little to the left, with darker seas.
            const float rim =
                std::sqrt(Clamp01(1 - moon_distance * moon_distance / (MoonRadius * MoonRadius)));
            const float seas = WideNoise(fx * 3, fy * 3, 8, 3, 5);
            return Shade(Moon,
                         0.35f + 0.55f * rim - 0.35f * SmoothStep(0.5f, 0.75f, seas) -
                             0.12f * (mdx / MoonRadius),
                         x, y);
        }
        if (const int castle = CastleAt(x, y)) {
            return castle == 2
                       ? Shade(Lamps, 0.7f + 0.3f * Hash(x, y, 9), x, y)
                       : Shade(NearHills, 0.18f + 0.1f * WideNoise(fx * 4, fy * 4, 4, 1, 8), x, y);
        }
        if (fy >= NearHillTop(fx)) {
            const float t = 0.15f + 0.25f * WideNoise(fx * 2, fy * 2, 8, 3, 21) +
                            0.25f * SmoothStep(2, 0, fy - NearHillTop(fx));
            return Shade(NearHills, t, x, y);
        }
        if (fy >= FarHillTop(fx)) {
            // Slopes that face the moon catch its light near the ridge; lower down a mist
            // rises from the lake.
            const float slope = (FarHillTop(fx + 1.5f) - FarHillTop(fx - 1.5f)) / 3;
            const float toward = fx < MoonX ? -slope : slope;
            const float below = fy - FarHillTop(fx);
            const float t = 0.3f + 0.35f * Clamp01(0.5f + toward) * std::exp(-below / 7) +
                            0.12f * WideNoise(fx * 2, fy * 2, 8, 3, 31) +
                            0.3f * SmoothStep(static_cast<float>(Horizon - 12),
                                              static_cast<float>(Horizon), fy);
            return Shade(FarHills, t, x, y);
        }
        const float height =
            Clamp01((fy - CorniceBottom) / static_cast<float>(Horizon - CorniceBottom));
        const float glow = 0.55f * std::exp(-std::max(0.0f, moon_distance - MoonRadius) / 11.0f);
        const float sky = 0.12f + 0.6f * height * height + glow;
        // Stars, fewer near the moon and the horizon.
        const float star = Hash(x, y, 77);
        if (star > 0.985f && glow < 0.08f && height < 0.8f) {
            return Shade(Stars, (star - 0.985f) / 0.015f * (1 - height), x, y);
        }
        return Shade(Sky, sky, x, y);
    }
    // The lake mirrors the shore and the sky, broken by ripples, darker towards the viewer.
    const float depth = fy - Horizon;
    const float ripple = std::sin(depth * depth * 0.35f + WideNoise(fx, fy * 4, 16, 2, 41) * 6) *
                         (0.6f + depth * 0.08f);
    const float mx = fx + ripple, my = 2 * Horizon - fy - 1;
    const float fade = 1 - 0.5f * Clamp01(depth / 26);
    // The moon's path of light on the water: broken dashes below the moon.
    const float path = std::exp(-std::abs(mx - MoonX) / (2.2f + depth * 0.22f)) *
                       SmoothStep(0.35f, 0.7f, WideNoise(fx * 4, fy * 8, 8, 2, 43));
    float t;
    const int castle = CastleAt(static_cast<int>(mx), static_cast<int>(my));
    if (castle == 2 && depth < 14) {
        return Shade(Lamps, 0.35f * (1 - depth / 14), x, y);
    } else if (castle == 1 || my >= NearHillTop(mx)) {
        t = 0.08f;
    } else if (my >= FarHillTop(mx)) {
        t = 0.2f;
    } else {
        const float height =
            Clamp01((my - CorniceBottom) / static_cast<float>(Horizon - CorniceBottom));
        t = 0.25f + 0.45f * height * height;
    }
    t = t * fade + 0.75f * path;
    return Shade(Water, t + 0.05f * ripple, x, y);
}

// --- The arcade --------------------------------------------------------------------------

// Distance from the axis of the nearest column, and which one.
int ColumnOffset(int x) {
    const int m = ((x % Bay) + Bay) % Bay;
    return m < Bay / 2 ? m : m - Bay;
}

// Whether (x, y) looks out through an opening of the arcade.
bool InOpening(int x, int y) {
    if (y <= CorniceBottom || y >= FloorTop) return false;
    const int c = ColumnOffset(x);
    const float ax =
        static_cast<float>(std::abs(std::abs(c) - Bay / 2)) + 0.5f;  // from the arch's axis
    if (y < Spring) {
        const float dy = static_cast<float>(Spring - y) - 0.5f;
        return ax * ax + dy * dy < ArchRadius * ArchRadius;
    }
    if (y < ShaftTop) return ax < ArchRadius;  // beside the capitals
    const float cx = static_cast<float>(c) + 0.5f;
    if (y <= ShaftBottom) return std::abs(cx) > 6.5f;
    return std::abs(cx) > 9;  // beside the bases
}

// The stone's own brightness: weathered, with a fine grain.
float Grain(float x, float y) {
    return 0.7f * Noise(x, y, 16, 4, 1) + 0.3f * Noise(x * 3, y * 3, 8, 2, 2);
}

// The shade of the arcade's stone at (x, y), 0 to 1.
float StoneAt(int x, int y) {
    const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
    const int c = ColumnOffset(x);
    const float grain = Grain(fx, fy);
    const float ax = static_cast<float>(std::abs(std::abs(c) - Bay / 2)) + 0.5f;
    const float ay = static_cast<float>(Spring - y) - 0.5f;
    const float r = std::sqrt(ax * ax + ay * ay);

    // The entablature: a lit cap moulding, a frieze of long blocks, a row of dentils and a
    // shadowed soffit.
    if (y <= CorniceBottom) {
        if (y <= ArtTop + 1) return 0.92f - 0.1f * static_cast<float>(y - ArtTop) + 0.06f * grain;
        if (y == ArtTop + 2) return 0.3f;
        if (y <= ArtTop + 9) {
            const int joint = ((x + (y < ArtTop + 6 ? 0 : 16)) % 32 + 32) % 32;
            if (joint == 0 || y == ArtTop + 6) return 0.28f + 0.1f * grain;
            return 0.5f + 0.25f * grain + 0.08f * static_cast<float>(ArtTop + 9 - y) / 7;
        }
        if (y <= ArtTop + 11) return ((x % 4 + 4) % 4) < 2 ? 0.72f + 0.1f * grain : 0.22f;
        return 0.16f + 0.06f * grain;
    }
    // The floor: a lit step edge, its face falling into shadow and into the background.
    if (y >= FloorTop) {
        if (y == FloorTop) return 0.9f;
        if (y <= FloorTop + 3)
            return 0.68f + 0.15f * grain - 0.05f * static_cast<float>(y - FloorTop);
        const float fall =
            static_cast<float>(Height - 1 - y) / static_cast<float>(Height - FloorTop - 4);
        return (0.08f + 0.4f * grain) * fall * fall;
    }
    // The arch ring: wedge-shaped stones with joints along the radius, the keystone raised.
    if (y < Spring + 1 && r < ArchRadius + RingWidth) {
        const float angle = std::atan2(ay, ax);  // 0 at the springing, pi/2 at the top
        const float stones = angle / (3.14159265f / 9);
        const float f = stones - std::floor(stones + 0.5f);
        const bool keystone = angle > 3.14159265f / 2 - 0.09f;
        if (!keystone && std::abs(f) < 0.05f * (ArchRadius + RingWidth) / r) return 0.2f;
        const float across = (r - ArchRadius) / RingWidth;  // 0 inner edge, 1 outer
        float t = 0.55f + 0.22f * grain + (keystone ? 0.15f : 0.0f);
        if (across < 0.2f) t -= 0.25f;  // the inner edge lies in shadow
        if (across > 0.85f) t += 0.12f;
        return t;
    }
    // The columns: capital, round shaft, base.
    const float cx = static_cast<float>(c) + 0.5f;
    if (y >= CapitalTop && y < ShaftTop) {
        if (std::abs(cx) <= 9) {
            const float lit = 0.55f - cx / 20;
            return (y == CapitalTop ? 0.95f : lit + 0.15f * grain) -
                   (y == ShaftTop - 1 ? 0.25f : 0.0f);
        }
    }
    if (y >= ShaftTop && y <= ShaftBottom && std::abs(cx) <= 6.5f) {
        // A cylinder lit from the left, with three faint flutes.
        const float n = cx / 6.5f;
        const float lit = Clamp01(0.62f - 0.55f * n + 0.25f * std::sqrt(Clamp01(1 - n * n)));
        const float flute = 0.07f * std::cos(n * 3.14159265f * 3);
        return Clamp01(lit * (0.8f + 0.3f * grain) + flute);
    }
    if (y > ShaftBottom && y <= BaseBottom && std::abs(cx) <= 9) {
        const float lit = 0.5f - cx / 22;
        if (y == ShaftBottom + 1) return 0.85f;
        return lit + 0.15f * grain - (y == BaseBottom ? 0.2f : 0.0f);
    }
    // The wall between the arches: coursed blocks, darker towards the arch.
    const int course = (y - CorniceBottom - 1) / 8;
    const int joint = ((x + (course % 2) * 12) % 24 + 24) % 24;
    if ((y - CorniceBottom - 1) % 8 == 7 || joint == 0) return 0.22f + 0.08f * grain;
    const float near_arch = SmoothStep(ArchRadius + RingWidth + 4, ArchRadius + RingWidth, r);
    return 0.38f + 0.28f * grain - 0.1f * near_arch;
}

void PaintPalette(PaletteBytes& p) {
    p.fill(0);
    PaintLogoPalette(p);
    for (uint8_t e : {ArtBackground, HiddenBandBackground, GlyphCellBackground}) {
        SetEntry(p, e, BackgroundGreen);
    }
    for (int e = HiddenLineFirst; e < HiddenBandBackground; ++e)
        SetEntry(p, e, BackgroundGreen);
    const std::vector<uint8_t> ramp = GlyphRamp();
    for (int i = 0; i < 24; ++i) {
        p[static_cast<size_t>(3 * HiddenLineRamp.first + i)] = ramp[static_cast<size_t>(i)];
        p[static_cast<size_t>(3 * GlyphShadeRamp.first + i)] = ramp[static_cast<size_t>(i)];
    }
    SetEntry(p, White, {63, 63, 63});

    PaintRamp(p, Sky, {{1, 6, 14}, {3, 12, 22}, {8, 22, 30}, {20, 34, 38}, {38, 46, 44}});
    PaintRamp(p, Moon, {{30, 32, 30}, {50, 52, 44}, {63, 63, 54}});
    PaintRamp(p, FarHills, {{3, 9, 16}, {9, 17, 25}, {18, 27, 33}, {30, 37, 40}});
    PaintRamp(p, NearHills, {{0, 3, 5}, {3, 9, 11}, {10, 18, 18}});
    PaintRamp(p, Water, {{0, 4, 9}, {3, 12, 20}, {10, 24, 32}, {34, 44, 46}, {58, 60, 52}});
    PaintSandstone(p, Stone);
    PaintRamp(p, Rule, {BackgroundGreen, {4, 30, 24}, {16, 46, 40}, {40, 60, 56}, {63, 63, 63}});
    PaintRamp(p, Ivy, {{1, 6, 2}, {4, 16, 4}, {12, 30, 8}, {26, 44, 14}, {42, 56, 24}});
    PaintRamp(p, Stars, {{16, 22, 30}, {63, 63, 63}});
    // The unused art entries hold the background, so they could never show.
    for (int e = Ivy.first + Ivy.count; e < HiddenLineRamp.first; ++e)
        SetEntry(p, e, BackgroundGreen);
    PaintRamp(p, Lamps, {{20, 10, 4}, {50, 32, 8}, {63, 52, 24}});
}

// A glowing rule under the logo with a cut gem at its middle.
void PaintRule(std::vector<uint8_t>& px) {
    for (int y = RuleTop; y <= RuleBottom; ++y) {
        for (int x = 0; x < Width; ++x) {
            const float fx = static_cast<float>(x) + 0.5f - 160,
                        fy = static_cast<float>(y) + 0.5f - 55;
            const float along = SmoothStep(150, 40, std::abs(fx));
            float t = along * (0.85f * std::exp(-fy * fy / 0.5f) + 0.3f * std::exp(-fy * fy / 5));
            const float gem = std::abs(fx) / 11 + std::abs(fy) / 4.6f;
            if (gem < 1) {
                // Four facets, the upper left one towards the light.
                const float facet = (fx < 0 ? 0.15f : -0.1f) + (fy < 0 ? 0.2f : -0.15f);
                t = 0.62f + facet + 0.25f * (1 - gem);
            } else if (gem < 1.35f) {
                t = std::max(t, 0.45f * (1.35f - gem) / 0.35f);
            }
            px[static_cast<size_t>(y * Width + x)] =
                t < 0.02f ? ArtBackground : Shade(Rule, t, x, y);
        }
    }
}

void PaintHiddenLine(const std::vector<uint8_t>& strip, std::vector<uint8_t>& px) {
    for (int y = BandTop; y <= BandBottom; ++y) {
        for (int x = 0; x < Width; ++x)
            px[static_cast<size_t>(y * Width + x)] = HiddenBandBackground;
    }
    // The glyph shapes moved down to 232..: body 232, edges 233 on, their background 239.
    const int width = TextWidth(HiddenLine);
    DrawGlyphText(strip, HiddenLine, (Width - width) / 2, BandTop + 2,
                  HiddenLineFirst - intro::GlyphBody, px, Width);
    for (int y = BandTop; y <= BandBottom; ++y) {
        for (int x = 0; x < Width; ++x) {
            uint8_t& v = px[static_cast<size_t>(y * Width + x)];
            v = std::min(v, HiddenBandBackground);
        }
    }
}

void PaintArcade(std::vector<uint8_t>& px) {
    for (int y = ArtTop; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            uint8_t v;
            if (InOpening(x, y)) {
                v = View(x, y);
            } else {
                const float t = StoneAt(x, y);
                v = t < 0.015f ? ArtBackground : Shade(Stone, t, x, y);
            }
            px[static_cast<size_t>(y * Width + x)] = v;
        }
    }
}

}  // namespace

Picture MakeTitlePicture(const std::vector<uint8_t>& glyph_strip) {
    Picture picture{Width, Height, std::vector<uint8_t>(Width * Height, ArtBackground), {}};
    PaintPalette(picture.palette);
    const std::vector<uint8_t> logo = PaintLogo();
    std::copy(logo.begin(), logo.end(), picture.pixels.begin());
    PaintRule(picture.pixels);
    PaintHiddenLine(glyph_strip, picture.pixels);
    PaintArcade(picture.pixels);
    return picture;
}

}  // namespace tools
