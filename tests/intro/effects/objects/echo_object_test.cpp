// The echo object: the additive line, the morph weights, and the whole effect run over a
// picture, which must come back untouched.
#include "intro/effects/objects/echo_object.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "intro/effects/objects/mesh_transform.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace intro {
namespace {

class EchoObjectTest : public testing_support::MachineTest {
  protected:
    // Mode 13h gives the layout of one byte per pixel, 320 to a row, that the offsets in these
    // tests rely on.
    void SetUp() override { pc::BiosSetVideoMode(Mode13h); }
    // Scanning by rows gives the same order whichever end a line was drawn from, so lists compare
    // directly. The match is exact: a pixel that a line of 8 hit twice would hold 16 and be
    // missing from the list.
    std::vector<std::pair<int, int>> Lit(uint8_t value) {
        std::vector<std::pair<int, int>> lit;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (Pixel(x, y) == value) lit.push_back({x, y});
        return lit;
    }
};

using Pixels = std::vector<std::pair<int, int>>;

TEST_F(EchoObjectTest, LinesIncludeBothEnds) {
    struct Case {
        const char* what;
        int16_t x0, y0, x1, y1;
        Pixels pixels;  // in row order
    };
    // A position exactly between two pixels goes toward the line's far end: the shallow line at x
    // = 1 has y = 0.5 and takes row 1, while the backwards one at y = 4 has x = 4.5 and takes
    // column 4. A segment whose ends coincide draws nothing at all.
    const Case cases[] = {
        {"diagonal, a pixel a row", 10, 10, 13, 13, {{10, 10}, {11, 11}, {12, 12}, {13, 13}}},
        {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"steep, backwards", 5, 6, 4, 2, {{4, 2}, {4, 3}, {4, 4}, {5, 5}, {5, 6}}},
        {"ends meet", 50, 50, 50, 50, {}},
    };
    for (const Case& c : cases) {
        DrawSegment(c.x0, c.y0, c.x1, c.y1, 8);
        EXPECT_EQ(Lit(8), c.pixels) << c.what;
        // Adding 248 is subtracting 8 modulo 256, so the same segment drawn again takes itself
        // off. This also leaves the screen clear for the next case.
        DrawSegment(c.x0, c.y0, c.x1, c.y1, 248);
        EXPECT_TRUE(Lit(8).empty()) << c.what;
    }
}

// The sum has to wrap and not stop at 255: a clamped pixel would lose its old value, and adding
// 248 could no longer bring it back.
TEST_F(EchoObjectTest, AdditionWrapsAndCrossingLinesAddUp) {
    pc::WriteVideo8(100 * 320 + 100, 250);
    DrawSegment(90, 100, 110, 100, 8);
    DrawSegment(100, 90, 100, 110, 8);
    EXPECT_EQ(Pixel(100, 100), 10);  // 250 + 16 mod 256
    EXPECT_EQ(Pixel(90, 100), 8);
    EXPECT_EQ(Pixel(100, 110), 8);
}

TEST(EchoObjectMorph, WeightsAddUpTo255) {
    struct Case {
        uint8_t s, t;
        int32_t x0;  // x of point 0: -90 in shape 1, -150 in shape 2, 0 in shape 0
    };
    // The weights are t for the shape being reached and 255 - t for the one being left, but the
    // sum is divided by 256, so even a held shape comes out slightly small. Stage 0 at t = 255 and
    // stage 1 at t = 0 both give -89, so the change of stage makes no jump.
    const Case cases[] = {
        {0, 0, 0},       // the point
        {0, 128, -45},   // half grown
        {0, 255, -89},   // -90 * 255 / 256 truncates toward zero
        {1, 0, -89},     // shape 1 held
        {1, 255, -149},  // shape 2 reached
        {1, 128, -119},  // (-90 * 127 - 150 * 128) / 256 = -119.6, truncated
        {4, 255, 0},     // shrunk away
    };
    for (const Case& c : cases) {
        MorphShape(c.s, c.t);
        EXPECT_EQ(MorphedVertices[0].x, c.x0) << int{c.s} << " " << int{c.t};
    }
}

TEST_F(EchoObjectTest, TrailComesOffAndLeavesThePictureAsItWas) {
    InitMeshTransform(WireTransform);
    std::vector<uint8_t> picture(64000);
    // The fixed seed makes each run use the same noise. The product wraps at 32 bits, and the top
    // byte is taken because the low bits of such a generator repeat after short periods.
    uint32_t seed = 99;
    for (uint8_t& p : picture) {
        seed = seed * 1664525 + 1013904223;
        p = static_cast<uint8_t>(seed >> 24);
    }
    pc::WriteVideoBlock(0, picture.data(), 64000);
    ResetFrameTimer();
    InstallFrameTimer();
    WaitFrame();
    StartFrameTimer();
    FrameCallback = CountFrame;

    // Counting starts after the timer set-up, so the frame waited for above is not included.
    int frames = 0, most_lit = 0;
    bool overlap = false, outside = false, odd = false;
    machine.Hooks().frame = [&](const pc::Frame& frame) {
        ++frames;
        int lit = 0;
        for (int i = 0; i < 64000; ++i) {
            // The cast to eight bits undoes the wrap of the addition: a picture byte of 250 with
            // two lines over it reads 10, and 10 - 250 = -240 becomes 16.
            const auto d = static_cast<uint8_t>(frame.pixels[static_cast<size_t>(i)] -
                                                picture[static_cast<size_t>(i)]);
            if (d == 0) continue;
            ++lit;
            const int x = i % 320, y = i / 320;
            outside = outside || x < 130 || x > 270 || y < 50 || y > 190;
            // Lines add 8 each, and since 256 is a multiple of 8 the difference stays one even
            // after wrapping. From 16 up, more than one line has hit the pixel.
            odd = odd || d % 8 != 0;
            overlap = overlap || d >= 16;
        }
        // The peak is kept because the trail is taken off again before the effect returns, so the
        // last frame says little.
        most_lit = std::max(most_lit, lit);
    };
    EchoObject();
    // The hook refers to locals of this test, so it is removed before they go out of scope.
    machine.Hooks().frame = nullptr;

    // 1435 turns, the first five without a wait.
    EXPECT_GE(frames, 1429);
    // 1435 turns less the five without a wait make 1430 waits; the bounds allow one frame either
    // way.
    EXPECT_LE(frames, 1429 + 2);
    EXPECT_GT(most_lit, 1000);  // five images of 32 lines
    EXPECT_TRUE(overlap);
    EXPECT_FALSE(outside);
    EXPECT_FALSE(odd);
    // Equality here means that at every pixel the additions cancelled out modulo 256.
    for (int i = 0; i < 64000; ++i)
        ASSERT_EQ(Pixel(i % 320, i / 320), picture[static_cast<size_t>(i)]) << i;
    RemoveFrameTimer();
}

}  // namespace
}  // namespace intro
