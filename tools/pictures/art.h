// The painter's kit of the picture generators: colour ramps in a 256-entry palette, ordered
// dithering along a ramp, tileable value noise and distances to the strokes of letters.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tools {

// A colour with 6-bit components as the DAC takes them, kept in float while painting.
struct Colour {
    float red;
    float green;
    float blue;
};

// 256 entries of red, green, blue, 6 bits each.
using PaletteBytes = std::array<uint8_t, 768>;

void SetEntry(PaletteBytes& palette, int entry, Colour colour);
Colour EntryColour(const PaletteBytes& palette, int entry);

// A run of palette entries that shade one material, darkest first.
struct Ramp {
    int first;
    int count;
};

// The green that the logo, the hidden line and both pictures stand on.
constexpr Colour BackgroundGreen{0, 19, 13};

// Fills the ramp's entries along the straight segments between `keys`, spaced evenly.
void PaintRamp(PaletteBytes& palette, Ramp ramp, std::initializer_list<Colour> keys);

// The sandstone of the title's arcade and of the side picture's column: one stone in both.
void PaintSandstone(PaletteBytes& palette, Ramp ramp);

// The 8 x 8 Bayer threshold of pixel (x, y), in [0, 1). Its period divides every tile size
// of the pictures, so dithered tiles repeat exactly.
float Bayer(int x, int y);

// The entry of `ramp` for brightness t (0 darkest, 1 brightest) at pixel (x, y): between two
// entries the Bayer pattern mixes them in proportion.
uint8_t Shade(Ramp ramp, float t, int x, int y);

// Smooth value noise in [0, 1] of `octaves` octaves, each half the size and weight of the
// one before. It repeats every `period` units in x (a power of two, at least 2^octaves
// times `cell`), so a texture made of it tiles side by side.
float TileNoise(float x, float y, float cell, int period, int octaves, uint32_t seed);

// A small deterministic hash in [0, 1) of two integers and a seed.
float Hash(int x, int y, uint32_t seed);

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);
float Mix(float a, float b, float t);

// A point of the plane, and distances from it to the pieces of a letter's centre line.
struct Point {
    float x;
    float y;
};
float SegmentDistance(Point p, Point a, Point b);
// Distance to the arc of centre c and radii rx, ry from angle a0 to a1 (radians, y down,
// counter-clockwise on the screen as the angle grows).
float ArcDistance(Point p, Point c, float rx, float ry, float a0, float a1);

}  // namespace tools
