// The echo object's four wire shapes, each 32 segments given as 64 points: points 2k and
// 2k + 1 are the ends of segment k, so the shapes morph into each other point by point.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

constexpr int WireShapeCount = 4;  // shape 0, every point at the origin, is not stored
constexpr int WirePointCount = 64;
constexpr int WireSegmentCount = 32;

struct WirePoint {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
};

using WireShape = std::array<WirePoint, WirePointCount>;

// Shapes 1 to 4 at indices 0 to 3: two nested cubes, a cone, a pencil, an eight-sided double
// pyramid. No point lies more than 160 units from the origin.
extern const std::array<WireShape, WireShapeCount> WireShapes;

}  // namespace intro
