// Noise and light for the painted textures. Only +, -, *, / and sqrt are used, which IEEE
// arithmetic gives exactly, so the generated textures are the same on every machine.
#include "texture_painting.h"

#include <cmath>
#include <vector>

namespace texture_sheet {

// Zero maps to zero here, so a stream needs a nonzero seed. Each call advances the state, so
// adding or reordering draws changes everything drawn later.
uint32_t Random::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

double Random::Uniform() {
    // Dropping 8 bits leaves 24, so the largest result is 16777215/16777216, still below 1.
    return static_cast<double>(Next() >> 8) / 16777216.0;
}

// For example, 40 becomes -24, while 32 and -32 both stay as they are.
double Wrapped(double d) {
    while (d > Size / 2.0)
        d -= Size;
    while (d < -Size / 2.0)
        d += Size;
    return d;
}

namespace {

// The slope is zero at 0 and 1, so neighbouring lattice cells join without a crease.
double Smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

void AddOctave(Random& random, int cells, double weight, Field& field) {
    std::vector<double> lattice(static_cast<size_t>(cells * cells));
    for (double& value : lattice)
        value = random.Range(-1.0, 1.0);
    auto node = [&](int x, int y) {
        // The modulo makes node `cells` the same as node 0, which closes the noise across the
        // tile's edges.
        return lattice[static_cast<size_t>(((y % cells) * cells) + (x % cells))];
    };
    const double cell = static_cast<double>(Size) / cells;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // With 8 cells, x = 20 gives cx = 2 and a fraction of 0.5.
            const int cx = static_cast<int>(x / cell);
            const int cy = static_cast<int>(y / cell);
            const double fx = Smooth(x / cell - cx);
            const double fy = Smooth(y / cell - cy);
            const double top = node(cx, cy) + (node(cx + 1, cy) - node(cx, cy)) * fx;
            const double bottom = node(cx, cy + 1) + (node(cx + 1, cy + 1) - node(cx, cy + 1)) * fx;
            field.At(x, y) += weight * (top + (bottom - top) * fy);
        }
    }
}

}  // namespace

Field TileableNoise(Random& random, int cells, int octaves) {
    Field field;
    double weight = 1.0;
    double total = 0.0;
    // Beyond 64 cells the lattice would be finer than the pixels.
    for (int octave = 0; octave < octaves && cells <= Size; ++octave) {
        AddOctave(random, cells, weight, field);
        total += weight;
        weight *= 0.5;
        cells *= 2;
    }
    // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; dividing by that restores -1..1. At least one
    // octave must run, or total is zero.
    for (double& value : field.values)
        value /= total;
    return field;
}

Field LightFromUpperLeft(const Field& height) {
    // x to the right, y down the texture, z out of the wall towards the viewer.
    const double lx = -0.55, ly = -0.65, lz = 0.75;
    const double light_length = std::sqrt(lx * lx + ly * ly + lz * lz);
    Field light;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // At wraps, so border pixels take their slope from the opposite edge and the shading
            // stays seamless.
            const double gx = (height.At(x + 1, y) - height.At(x - 1, y)) / 2.0;
            const double gy = (height.At(x, y + 1) - height.At(x, y - 1)) / 2.0;
            const double normal_length = std::sqrt(gx * gx + gy * gy + 1.0);
            // Cosine between the normal (-gx, -gy, 1) and the light; flat ground gets about 0.66.
            const double lambert = (-gx * lx - gy * ly + lz) / (normal_length * light_length);
            light.At(x, y) = lambert < 0.0 ? 0.0 : lambert;
        }
    }
    return light;
}

}  // namespace texture_sheet
