// The rotozoom's table, its steps and one whole frame against the formula.
#include "intro/main/rotozoom.h"

#include <gtest/gtest.h>

#include <vector>

#include "intro/assets/pictures.h"
#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace intro {
namespace {

TEST(Rotozoom, SineTableSamples) {
    BuildSineTable();
    EXPECT_EQ(SineTable[0], 0);
    EXPECT_EQ(SineTable[128], 512);
    EXPECT_EQ(SineTable[256], 0);
    EXPECT_EQ(SineTable[384], -512);
    EXPECT_EQ(SineTable[64], 362);  // 512 / sqrt 2
    EXPECT_EQ(SineTable[1], 6);     // 6.28
    EXPECT_EQ(SineTable[511], -6);
}

// At angle 0 u stays put along a row and v steps 81/256 texel a pixel; each row starts
// 146/256 texel further back in u.
TEST(Rotozoom, AngleZeroSteps) {
    BuildSineTable();
    const RotozoomSteps steps = StepsFor(0, 2000, 700);
    EXPECT_EQ(steps.sx, 0);
    EXPECT_EQ(steps.kx, 81);
    EXPECT_EQ(steps.sy, 0);
    EXPECT_EQ(steps.ky, 146);
}

TEST(Rotozoom, NegativeProductsTruncateTowardsZero) {
    BuildSineTable();
    // angle 256: s = 0, k = -512; -512 * 320 / 2000 = -81.92 -> -81.
    const RotozoomSteps steps = StepsFor(256, 2000, 700);
    EXPECT_EQ(static_cast<int16_t>(steps.kx), -81);
    EXPECT_EQ(static_cast<int16_t>(steps.ky), -146);
}

// The tile is the title picture's columns 252 to 315 of rows 72 to 199; the rest of each
// 256-byte row is never written.
TEST(Rotozoom, TileIsCutFromTheTitlePicture) {
    std::vector<uint8_t> texture(TextureBytes, 0xAB);
    CutRotozoomTexture(texture.data());
    for (int r = 0; r < TextureRows; ++r) {
        for (int c = 0; c < TextureStride; ++c) {
            const uint8_t expected =
                c < TextureColumns ? TitlePicture[(72 + r) * TitleWidth + 252 + c] : 0xAB;
            ASSERT_EQ(texture[static_cast<size_t>(r * TextureStride + c)], expected)
                << r << "," << c;
        }
    }
}

class RotozoomFrame : public testing_support::MachineTest {};

TEST_F(RotozoomFrame, MatchesTheFormulaEverywhere) {
    BuildSineTable();
    pc::BiosSetVideoMode(Mode13h);
    std::vector<uint8_t> texture(TextureBytes);
    uint32_t seed = 7;
    for (uint8_t& t : texture) {
        seed = seed * 1664525 + 1013904223;
        t = static_cast<uint8_t>(seed >> 24);
    }
    RotozoomTexture = texture.data();
    pc::FillVideo(199 * 320, 0xEE, 320);
    const int16_t angle = 77, xdiv = 1700, ydiv = 300;
    DrawRotozoomFrame(angle, xdiv, ydiv);

    // The formula, in plain 32-bit arithmetic reduced to 16 bits at each step.
    const int s = SineTable[angle], k = SineTable[angle + 128];
    const int sy = s * 200 / ydiv, ky = k * 200 / ydiv, sx = s * 320 / xdiv, kx = k * 320 / xdiv;
    int U = (ky * 100 - sx * 160 + 0x8000) & 0xFFFF;
    int V = (0x4000 - sy * 100 - kx * 160) & 0xFFFF;
    for (int y = 0; y < 199; ++y) {
        U = (U - ky) & 0xFFFF;
        V = (V + sy) & 0xFFFF;
        int u = U, v = V;
        for (int x = 0; x < 320; ++x) {
            u = (u + sx) & 0xFFFF;
            v = (v + kx) & 0xFFFF;
            const int row = (v >> 8) % 128, column = (u >> 8) % 64;
            ASSERT_EQ(Pixel(x, y), texture[row * 256 + column]) << x << "," << y;
        }
    }
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(Pixel(x, 199), 0xEE);  // never drawn
    RotozoomTexture = nullptr;
}

// The whole effect: a little over 1200 frames of animation, then 33 of fade to black, and the
// texture given back.
TEST_F(RotozoomFrame, RunsItsBudgetAndFadesToBlack) {
    ResetFrameTimer();
    InstallFrameTimer();
    WaitFrame();
    StartFrameTimer();
    const uint32_t heap_before = machine.heap().Used();
    const int before = frames_seen;
    RunRotozoom();
    const int frames = frames_seen - before;
    EXPECT_GE(frames, 1201 + 33);
    EXPECT_LE(frames, 1201 + 33 + 2);
    EXPECT_EQ(machine.heap().Used(), heap_before);
    for (int i = 3; i < 768; ++i)
        ASSERT_EQ(Dac()[i], 0) << i / 3;
    RemoveFrameTimer();
}

}  // namespace
}  // namespace intro
