// Ramps, dithering, noise and stroke distances for the picture generators.
#include "pictures/art.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tools {

namespace {

// Rounds before clamping to the six-bit range of a palette component, so 62.7 gives 63 and an
// overshoot from colour arithmetic cannot wrap round in the byte.
uint8_t Component(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63));
}

}  // namespace

void SetEntry(PaletteBytes& palette, int entry, Colour colour) {
    palette[static_cast<size_t>(3 * entry + 0)] = Component(colour.red);
    palette[static_cast<size_t>(3 * entry + 1)] = Component(colour.green);
    palette[static_cast<size_t>(3 * entry + 2)] = Component(colour.blue);
}

Colour EntryColour(const PaletteBytes& palette, int entry) {
    return {static_cast<float>(palette[static_cast<size_t>(3 * entry + 0)]),
            static_cast<float>(palette[static_cast<size_t>(3 * entry + 1)]),
            static_cast<float>(palette[static_cast<size_t>(3 * entry + 2)])};
}

// Spreads the keys evenly, with the first and last on the ramp's end entries. With 7 keys and 25
// entries, t grows by a quarter per entry, so entry 5 has t = 1.25 and lies a quarter of the way
// from key 1 to key 2.
void PaintRamp(PaletteBytes& palette, Ramp ramp, std::initializer_list<Colour> keys) {
    const std::vector<Colour> k(keys);
    if (k.size() < 2 || ramp.count < 2) throw std::runtime_error("a ramp needs two keys");
    for (int i = 0; i < ramp.count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(ramp.count - 1) *
                        static_cast<float>(k.size() - 1);
        // At the last entry t equals the index of the last key; the cap keeps s + 1 inside the
        // keys, and f becomes 1 there.
        const size_t s = std::min(static_cast<size_t>(t), k.size() - 2);
        const float f = t - static_cast<float>(s);
        SetEntry(palette, ramp.first + i,
                 {Mix(k[s].red, k[s + 1].red, f), Mix(k[s].green, k[s + 1].green, f),
                  Mix(k[s].blue, k[s + 1].blue, f)});
    }
}

void PaintSandstone(PaletteBytes& palette, Ramp ramp) {
    PaintRamp(palette, ramp,
              {{3, 3, 4},
               {12, 9, 8},
               {24, 18, 13},
               {38, 30, 21},
               {50, 42, 30},
               {58, 53, 42},
               {63, 61, 54}});
}

float Bayer(int x, int y) {
    // The recursive Bayer matrix: each level interleaves the bits of x ^ y and y.
    int value = 0;
    // The lowest coordinate bits land in the highest bits of value, so adjacent pixels get
    // thresholds far apart: (0,0) gives 0, (1,0) 32, (0,1) 48 and (1,1) 16. Only three bits count,
    // so the pattern repeats every 8 pixels.
    for (int bit = 0; bit < 3; ++bit) {
        const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
        value |= ((xb ^ yb) << (2 * (2 - bit) + 1)) | (yb << (2 * (2 - bit)));
    }
    return (static_cast<float>(value) + 0.5f) / 64.0f;
}

// The fraction of position decides how many pixels take the next entry: at 4.25, the 16 of 64
// thresholds above 0.75 give step 5 and the rest 4. Thresholds stay below 1, so t = 0 is the plain
// first entry.
uint8_t Shade(Ramp ramp, float t, int x, int y) {
    const float position = Clamp01(t) * static_cast<float>(ramp.count - 1);
    const int step = std::min(static_cast<int>(position + Bayer(x, y)), ramp.count - 1);
    return static_cast<uint8_t>(ramp.first + step);
}

float Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Repeats along x only, and without a seam where period is a whole multiple of cell: with 64 and
// 16 there are 4 cells, and column 4 is column 0 again. It needs at least one octave, as weight is
// the divisor.
float TileNoise(float x, float y, float cell, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        const float fx = x / cell, fy = y / cell;
        const int cells = std::max(1, static_cast<int>(static_cast<float>(period) / cell));
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float tx = SmoothStep(0, 1, fx - static_cast<float>(x0));
        const float ty = SmoothStep(0, 1, fy - static_cast<float>(y0));
        auto at = [&](int cx, int cy) {
            return Hash(((cx % cells) + cells) % cells, cy, seed + static_cast<uint32_t>(o));
        };
        sum += amplitude * Mix(Mix(at(x0, y0), at(x0 + 1, y0), tx),
                               Mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
        weight += amplitude;
        amplitude *= 0.5f;
        cell *= 0.5f;
    }
    // Dividing by the summed amplitudes, 1.75 for three octaves, keeps the result within 0 to 1.
    return sum / weight;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The slope is zero at both edges, which hides the lattice lines in TileNoise. The edges must
// differ.
float SmoothStep(float edge0, float edge1, float v) {
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// Clamping t makes points beyond an end measure to that end: from (13,4) to the segment
// (0,0)-(10,0) it is 5. A segment of no length counts as the point a.
float SegmentDistance(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? Clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2) : 0;
    const float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Measures to a chain of 96 chords between the angles, given in radians. Subtracting the sine
// makes angles grow anticlockwise where y points down.
float ArcDistance(Point p, Point c, float rx, float ry, float a0, float a1) {
    // Sampled finely enough for letters a few dozen pixels high.
    constexpr int steps = 96;
    float best = 1e9f;
    Point previous{};
    for (int i = 0; i <= steps; ++i) {
        const float a = Mix(a0, a1, static_cast<float>(i) / steps);
        const Point q{c.x + rx * std::cos(a), c.y - ry * std::sin(a)};
        if (i > 0) best = std::min(best, SegmentDistance(p, previous, q));
        previous = q;
    }
    return best;
}

}  // namespace tools
