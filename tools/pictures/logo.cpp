// Paints the logo from the centre lines of its nine capitals: a distance field gives the
// letter, its rim and its shadow; the bevel's slope and a reflected sky and ground shade
// the gold, as on the chrome letters of the day.
#include "pictures/logo.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace tools {
namespace {

constexpr float Height = 38;    // cap height in pixels
constexpr float Pen = 4.3f;     // half the stroke width
constexpr float Bevel = 2.6f;   // width of the sloped rim of each stroke
constexpr float Slant = 0.16f;  // italic lean, pixels right per pixel up
constexpr float Top = 5;        // first row of the caps
constexpr float Gap = 4;        // between letters
constexpr float ShadowOffset = 3;
constexpr float Pi = std::numbers::pi_v<float>;

// A letter: its width, and the distance from a point (in the letter's own upright frame,
// 0..width by 0..Height) to its centre line.
struct Letter {
    float width;
    std::function<float(Point)> distance;
    float kern = 0;  // added to the gap after the letter
};

float Min(std::initializer_list<float> values) {
    return std::min(values);
}

std::vector<Letter> Capitals() {
    constexpr float r = Pen, H = Height, m = Height / 2;
    auto seg = [](Point p, float x0, float y0, float x1, float y1) {
        return SegmentDistance(p, {x0, y0}, {x1, y1});
    };
    std::vector<Letter> letters;
    {  // K
        const float w = 28;
        letters.push_back({w, [=](Point p) {
                               return Min({seg(p, r, r, r, H - r),
                                           seg(p, r + 1, 0.62f * H, w - r, r),
                                           seg(p, r + 7.5f, 0.44f * H, w - r, H - r)});
                           }});
    }
    {  // E
        const float w = 24;
        letters.push_back({w, [=](Point p) {
                               return Min({seg(p, r, r, r, H - r), seg(p, r, r, w - r, r),
                                           seg(p, r, m, w - r - 3, m),
                                           seg(p, r, H - r, w - r, H - r)});
                           }});
    }
    {  // L
        const float w = 23;
        letters.push_back({w,
                           [=](Point p) {
                               return Min({seg(p, r, r, r, H - r), seg(p, r, H - r, w - r, H - r)});
                           },
                           -6});
    }
    {  // V
        const float w = 31;
        letters.push_back(
            {w, [=](Point p) {
                 return Min({seg(p, r, r, w / 2, H - r), seg(p, w / 2, H - r, w - r, r)});
             }});
    }
    {  // A
        const float w = 31;
        letters.push_back({w, [=](Point p) {
                               return Min({seg(p, w / 2, r, r, H - r),
                                           seg(p, w / 2, r, w - r, H - r),
                                           seg(p, 0.3f * w, 0.66f * H, 0.7f * w, 0.66f * H)});
                           }});
    }
    {  // N
        const float w = 29;
        letters.push_back({w, [=](Point p) {
                               return Min({seg(p, r, r, r, H - r), seg(p, w - r, r, w - r, H - r),
                                           seg(p, r, r, w - r, H - r)});
                           }});
    }
    {  // D
        const float w = 30;
        const float bend = 0.42f * w;
        letters.push_back(
            {w, [=](Point p) {
                 return Min({seg(p, r, r, r, H - r), seg(p, r, r, bend, r),
                             seg(p, r, H - r, bend, H - r),
                             ArcDistance(p, {bend, m}, w - r - bend, m - r, -Pi / 2, Pi / 2)});
             }});
    }
    {  // O
        const float w = 32;
        letters.push_back({w, [=](Point p) {
                               return ArcDistance(p, {w / 2, m}, w / 2 - r, m - r, 0, 2 * Pi);
                           }});
    }
    {  // R
        const float w = 29;
        const float bend = 0.45f * w, waist = 0.54f * H, bowl = (waist - r) / 2;
        letters.push_back(
            {w, [=](Point p) {
                 return Min({seg(p, r, r, r, H - r), seg(p, r, r, bend, r),
                             seg(p, r, waist, bend, waist),
                             ArcDistance(p, {bend, r + bowl}, w - r - bend, bowl, -Pi / 2, Pi / 2),
                             seg(p, bend + 1, waist, w - r, H - r)});
             }});
    }
    return letters;
}

// The signed distance from pixel centre (x, y) of the logo to the edge of its letters,
// negative inside, with the letter's top-left at `origins`.
struct LogoField {
    std::vector<Letter> letters = Capitals();
    std::vector<float> origins;

    LogoField() {
        float total = -Gap;
        for (const Letter& l : letters)
            total += l.width + Gap + l.kern;
        float x = std::floor((320 - total) / 2) - 1;
        for (const Letter& l : letters) {
            origins.push_back(x);
            x += l.width + Gap + l.kern;
        }
    }

    float operator()(float x, float y) const {
        float best = 1e9f;
        for (size_t i = 0; i < letters.size(); ++i) {
            // Undo the lean about the middle row, then step into the letter's frame.
            const float ly = y - Top;
            const float lx = x - origins[i] + (ly - Height / 2) * Slant;
            if (lx < -12 || lx > letters[i].width + 12) continue;
            best = std::min(best, letters[i].distance({lx, ly}) - Pen);
        }
        return best;
    }
};

// The gold's brightness on the flat face: a reflected sky over a dark horizon line just
// below the middle, and a ground that brightens again towards the foot of the letter.
float Reflection(float t) {
    if (t < 0.52f) return Mix(1.0f, 0.52f, SmoothStep(0.0f, 0.52f, t));
    if (t < 0.58f) return Mix(0.52f, 0.12f, SmoothStep(0.52f, 0.58f, t));
    return Mix(0.18f, 0.78f, SmoothStep(0.58f, 1.0f, t));
}

}  // namespace

void PaintLogoPalette(PaletteBytes& palette) {
    // Gold from a deep brown through amber to a pale, nearly white shine.
    PaintRamp(palette, LogoGold,
              {{6, 2, 0},
               {20, 8, 1},
               {36, 19, 3},
               {50, 32, 8},
               {59, 45, 15},
               {63, 56, 30},
               {63, 63, 54}});
    SetEntry(palette, LogoBackground, BackgroundGreen);
    SetEntry(palette, 30, BackgroundGreen);
    SetEntry(palette, 31, BackgroundGreen);
    SetEntry(palette, LogoRim, {4, 3, 1});
    SetEntry(palette, LogoShadow, {0, 9, 6});
    PaintRamp(palette, LogoGlint, {{50, 46, 28}, {63, 63, 63}});
}

std::vector<uint8_t> PaintLogo() {
    const LogoField field;
    std::vector<uint8_t> pixels(320 * LogoRows, LogoBackground);
    const float lx = -0.55f, ly = -0.7f, lz = 0.75f;  // light from the upper left, in front
    const float ln = std::sqrt(lx * lx + ly * ly + lz * lz);
    for (int y = 0; y < LogoRows; ++y) {
        for (int x = 0; x < 320; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = field(px, py);
            uint8_t& out = pixels[static_cast<size_t>(y * 320 + x)];
            if (d >= 0) {
                if (d < 1.25f) {
                    out = LogoRim;
                } else if (field(px - ShadowOffset, py - ShadowOffset) < 0.6f) {
                    out = LogoShadow;
                }
                continue;
            }
            // Height of the slab: rising over the bevel, flat on the face.
            auto height = [&](float qx, float qy) { return SmoothStep(0, Bevel, -field(qx, qy)); };
            const float h = height(px, py);
            const float gx = (height(px + 0.5f, py) - height(px - 0.5f, py)) * Bevel;
            const float gy = (height(px, py + 0.5f) - height(px, py - 0.5f)) * Bevel;
            const float nn = std::sqrt(gx * gx + gy * gy + 1);
            const float lit = (-gx * lx - gy * ly + lz) / (nn * ln);
            const float face = Reflection((py - Top) / Height);
            float t = Mix(Clamp01(lit * 1.1f - 0.15f), face, h);
            // A glossy highlight where the bevel turns to the light.
            const float shine = std::pow(Clamp01(lit), 12.0f) * (1 - h);
            t = Clamp01(t + shine * 0.5f);
            out = Shade(LogoGold, t, x, y);
        }
    }
    // Glints on the upper left corners of a few letters: small four-pointed stars. Each is
    // the letter's number and how many tens of columns into it to look for its top.
    const int glints[][2] = {{0, 0}, {4, 1}, {7, 0}};
    for (const auto& g : glints) {
        // Find the topmost, leftmost gold pixel near the letter's upper left.
        const int cx0 = static_cast<int>(field.origins[static_cast<size_t>(g[0])]) + 4 + g[1] * 10;
        int sx = -1, sy = -1;
        for (int y = 0; y < LogoRows && sx < 0; ++y) {
            for (int x = cx0; x < cx0 + 14; ++x) {
                const uint8_t v = pixels[static_cast<size_t>(y * 320 + x)];
                if (v >= LogoGold.first && v < LogoGold.first + LogoGold.count) {
                    sx = x + 2, sy = y + 2;
                    break;
                }
            }
        }
        if (sx < 0) continue;
        for (int i = -5; i <= 5; ++i) {
            const int a = std::abs(i);
            const uint8_t v = static_cast<uint8_t>(LogoGlint.first + LogoGlint.count - 1 - a);
            if (sx + i >= 0 && sx + i < 320) pixels[static_cast<size_t>(sy * 320 + sx + i)] = v;
            if (sy + i >= 0 && sy + i < LogoRows) {
                pixels[static_cast<size_t>((sy + i) * 320 + sx)] = v;
            }
        }
    }
    return pixels;
}

}  // namespace tools
