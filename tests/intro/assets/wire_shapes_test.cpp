// The wire shapes: segments at the seams of their rules, and the bound that keeps every
// projected point on the screen.
#include "intro/assets/wire_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace intro {
namespace {

struct SegmentCase {
    int shape;  // 1 to 4
    int segment;
    WirePoint a, b;
};

TEST(WireShapes, SegmentsFollowTheirRings) {
    const SegmentCase cases[] = {
        {1, 0, {-90, -90, -90}, {90, -90, -90}},   // outer ring, first edge
        {1, 3, {-90, 90, -90}, {-90, -90, -90}},   // last corner back to the first
        {1, 11, {-90, 90, -90}, {-90, 90, 90}},    // last upright
        {1, 12, {-75, -75, -75}, {75, -75, -75}},  // the inner cube begins
        {1, 24, {-75, -75, -75}, {-90, -90, -90}},
        {1, 31, {-75, 75, 75}, {-90, 90, 90}},
        {2, 8, {-150, 0, 0}, {-138, 60, 0}},  // the mirrored half
        {2, 24, {150, 0, 0}, {0, 0, 80}},
        {2, 25, {-138, 60, 0}, {0, 0, 80}},
        {2, 31, {138, 60, 0}, {0, 0, 80}},
        {3, 7, {-50, -16, -100}, {-16, -50, -100}},
        {3, 16, {-16, -50, 100}, {-16, -50, -100}},
        {3, 31, {-50, -16, 100}, {0, 0, 160}},
        {4, 11, {-50, 50, 80}, {-50, -50, 80}},
        {4, 12, {-50, -150, 0}, {-50, -50, 80}},  // m = 0
        {4, 14, {150, -50, 0}, {50, -50, 80}},    // k = 2: m = (2 + 1) div 2 = 1
        {4, 19, {-150, -50, 0}, {-50, -50, 80}},  // k = 7: m = 4 mod 4 = 0
        {4, 27, {-150, -50, 0}, {-50, -50, -80}},
        {4, 28, {-50, -50, -80}, {50, -50, -80}},
    };
    for (const SegmentCase& c : cases) {
        const WireShape& shape = WireShapes[static_cast<size_t>(c.shape - 1)];
        const WirePoint a = shape[static_cast<size_t>(2 * c.segment)];
        const WirePoint b = shape[static_cast<size_t>(2 * c.segment + 1)];
        EXPECT_TRUE(a.x == c.a.x && a.y == c.a.y && a.z == c.a.z && b.x == c.b.x && b.y == c.b.y &&
                    b.z == c.b.z)
            << "shape " << c.shape << " segment " << c.segment << ": (" << a.x << "," << a.y << ","
            << a.z << ") (" << b.x << "," << b.y << "," << b.z << ")";
    }
}

TEST(WireShapes, NoPointFurtherThan160) {
    for (const WireShape& shape : WireShapes)
        for (const WirePoint& p : shape)
            EXPECT_LE(std::hypot(p.x, p.y, p.z), 160.0);
}

}  // namespace
}  // namespace intro
