// The mesh transform: its tables, the quarter turns about each axis, angle reduction, and the
// perspective instance's truncating division.
#include "intro/effects/objects/mesh_transform.h"

#include <gtest/gtest.h>

namespace intro {
namespace {

// Angles are in 512ths of a turn, so 128 is a quarter turn.
struct TransformCase {
    const char* what;
    uint16_t angle_x, angle_y, angle_z;
    Vertex3 in, out;
};

class MeshTransformTest : public ::testing::Test {
  protected:
    // Both transforms are objects shared by all the tests, and a transform leaves its angles set,
    // so they are zeroed here to keep one test from turning the next one's points.
    void SetUp() override {
        InitMeshTransform(SphereTransform);
        InitMeshTransform(WireTransform);
        for (MeshTransform* t : {&SphereTransform, &WireTransform})
            t->AngleX = t->AngleY = t->AngleZ = 0;
    }
    // The angles stay in SphereTransform after the call, which lets a test read back what the
    // transform made of them. The offsets are zero, so the result is the rotation alone.
    Vertex3 Sphere(uint16_t ax, uint16_t ay, uint16_t az, Vertex3 v) {
        SphereTransform.AngleX = ax;
        SphereTransform.AngleY = ay;
        SphereTransform.AngleZ = az;
        Vertex3 out;
        TransformVertices(SphereTransform, &v, &out, 1, 0, 0, 0);
        return out;
    }
};

TEST_F(MeshTransformTest, TableSamples) {
    struct Row {
        int i, sine, cosine;
    };
    // Entry i is 65536 times the sine or cosine of i / 512 of a turn, rounded: 65536 * sin 45 =
    // 46340.95 gives 46341 at entry 64.
    for (const Row r : {Row{0, 0, 65536}, Row{1, 804, 65531}, Row{64, 46341, 46341},
                        Row{128, 65536, 0}, Row{256, 0, -65536}, Row{384, -65536, 0}}) {
        EXPECT_EQ(SphereTransform.RotationSine[static_cast<size_t>(r.i)], r.sine) << r.i;
        EXPECT_EQ(SphereTransform.RotationCosine[static_cast<size_t>(r.i)], r.cosine) << r.i;
    }
    // Comparing the two sine tables extends the samples above to the wire transform.
    EXPECT_EQ(WireTransform.RotationSine, SphereTransform.RotationSine);
}

TEST_F(MeshTransformTest, QuarterTurnsAndReduction) {
    // Three different sizes and one negative sign make a swapped axis or a lost minus visible in
    // the result.
    const Vertex3 v{100, -200, 300};
    const TransformCase cases[] = {
        {"no turn", 0, 0, 0, v, v},
        {"z quarter", 0, 0, 128, v, {200, 100, 300}},    // (-y, x, z)
        {"y quarter", 0, 128, 0, v, {-300, -200, 100}},  // (-z, y, x)
        {"x quarter", 128, 0, 0, v, {100, -300, -200}},  // (x, -z, y)
        {"640 is 128", 0, 0, 640, v, {200, 100, 300}},
        // A 512th of a turn back about x: (-200 * 65531 + 300 * 804) >> 16 = floor(-196.3), and
        // (200 * 804 + 300 * 65531) >> 16 = floor(302.4).
        {"-1 is 511", 65535, 0, 0, v, {100, -197, 302}},
    };
    for (const TransformCase& c : cases) {
        const Vertex3 out = Sphere(c.angle_x, c.angle_y, c.angle_z, c.in);
        EXPECT_EQ(out.x, c.out.x) << c.what;
        EXPECT_EQ(out.y, c.out.y) << c.what;
        EXPECT_EQ(out.z, c.out.z) << c.what;
    }
    // Only the side effect matters here, so the returned point is dropped. 65536 is a multiple of
    // 512, so 65535 stands for -1 and reduces to 511, and 640 - 512 = 128.
    Sphere(65535, 0, 640, v);
    EXPECT_EQ(SphereTransform.AngleX, 511);  // reduced in place
    EXPECT_EQ(SphereTransform.AngleZ, 128);
}

// With one array for both, a vertex's old x and y must be read before either is overwritten. The
// turn gives (200, 100, 300) for the first point, and the offsets 5, 6, 7 are added after it. The
// second vertex shows that the loop moves on correctly.
TEST_F(MeshTransformTest, SameArrayInAndOut) {
    Vertex3 v[2] = {{100, -200, 300}, {1, 2, 3}};
    SphereTransform.AngleZ = 128;
    TransformVertices(SphereTransform, v, v, 2, 5, 6, 7);
    EXPECT_EQ(v[0].x, 205);
    EXPECT_EQ(v[0].y, 106);
    EXPECT_EQ(v[0].z, 307);
    EXPECT_EQ(v[1].x, 3);  // -2 + 5
}

// The wire angles are zero from the set-up, so only the projection acts: x and y become value *
// 256 / depth, where depth is z plus the last offset. The output z keeps that depth, so (0, 100,
// -160) ends at 600 - 160 = 440. A shift or a floor would turn the small negative x into -1.
TEST_F(MeshTransformTest, WireProjectionTruncatesTowardZero) {
    const Vertex3 in[] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {150, -150, 0}, {0, 100, -160}};
    Vertex3 out[5];
    TransformVertices(WireTransform, in, out, 5, 0, 0, 600);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].y, 0);
    EXPECT_EQ(out[0].z, 600);
    EXPECT_EQ(out[1].x, 0);  // -256 / 600 is 0, not -1
    EXPECT_EQ(out[2].x, 0);
    EXPECT_EQ(out[3].x, 64);   // 38400 / 600
    EXPECT_EQ(out[3].y, -64);  // -38400 / 600
    EXPECT_EQ(out[4].y, 58);   // 25600 / 440 = 58.2
    EXPECT_EQ(out[4].z, 440);
    // tx moves the point before the division, ty the picture after it.
    TransformVertices(WireTransform, in, out, 1, 600, 10, 600);
    // 600 * 256 / 600 = 256.
    EXPECT_EQ(out[0].x, 256);
    // Added before the division, the 10 would have come out as 10 * 256 / 600 = 4.
    EXPECT_EQ(out[0].y, 10);
}

}  // namespace
}  // namespace intro
