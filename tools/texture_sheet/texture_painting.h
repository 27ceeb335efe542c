// What the stone and cobble painters share: a seamless 64 x 64 field of values, a fixed
// random stream, tileable noise and shading of a height field from one light direction.
#pragma once

#include <array>
#include <cstdint>

namespace texture_sheet {

constexpr int Size = 64;

// A 64 x 64 field that wraps at its edges, so whatever is painted into it tiles seamlessly.
struct Field {
    std::array<double, Size * Size> values{};
    double& At(int x, int y) { return values[Index(x, y)]; }
    double At(int x, int y) const { return values[Index(x, y)]; }
    static int Index(int x, int y) {
        return ((y % Size + Size) % Size) * Size + (x % Size + Size) % Size;
    }
};

// xorshift32: the same stones on every build and every machine.
class Random {
  public:
    explicit Random(uint32_t seed) : state_(seed) {}
    uint32_t Next();
    double Uniform();  // 0 <= value < 1
    double Range(double low, double high) { return low + (high - low) * Uniform(); }

  private:
    uint32_t state_;
};

// The shortest way from a to b round the 64-pixel torus, in -32..32.
double Wrapped(double d);

// Smooth value noise, -1..1, on a lattice of `cells` x `cells` over the tile, several
// octaves summed with halving weights.
Field TileableNoise(Random& random, int cells, int octaves);

// How much of the light from the upper left (and a little in front) falls on the surface
// that `height` describes, 0..1; the height is in pixels.
Field LightFromUpperLeft(const Field& height);

}  // namespace texture_sheet
