// The logo reveal's band, its length with and without a key, what it leaves on the screen,
// and the picture show that follows it.
#include "intro/main/logo_reveal.h"

#include <gtest/gtest.h>

#include "intro/assets/pictures.h"
#include "intro/display/frame_timer.h"
#include "intro/display/palette.h"
#include "intro/display/vga.h"
#include "intro/main/picture_show.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace intro {
namespace {

uint8_t Title(int x, int y) {
    return TitlePicture[y * TitleWidth + x];
}

class LogoReveal : public testing_support::MachineTest {
  protected:
    // As the maze walk leaves things: mode 13h and the frame timer counting frames.
    void SetUp() override {
        pc::BiosSetVideoMode(Mode13h);
        ResetFrameTimer();  // so the first WaitFrame returns at once, as at power-on
        InstallFrameTimer();
        WaitFrame();
        StartFrameTimer();
        FrameCallback = CountFrame;
    }

    int DacEntry(int entry, int component) { return Dac()[entry * 3 + component]; }
};

TEST_F(LogoReveal, BlocksWrapModulo256) {
    pc::WriteVideo8(60 * 320 + 100, 0);
    pc::WriteVideo8(84 * 320 + 127, 0);
    pc::WriteVideo8(60 * 320 + 99, 0);   // left of the block
    pc::WriteVideo8(85 * 320 + 100, 0);  // below it
    LowerBlock(100);
    EXPECT_EQ(Pixel(100, 60), 255);
    EXPECT_EQ(Pixel(127, 84), 255);
    EXPECT_EQ(Pixel(99, 60), 0);
    EXPECT_EQ(Pixel(100, 85), 0);
    RaiseBlock(100);
    EXPECT_EQ(Pixel(100, 60), 0);
    EXPECT_EQ(Pixel(127, 84), 0);
}

TEST_F(LogoReveal, WithoutAKeyLasts673FramesAndLeavesTheLogo) {
    const int before = frames_seen;
    RunLogoReveal();
    const int frames = frames_seen - before;
    EXPECT_GE(frames, 672);
    EXPECT_LE(frames, 674);

    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Pixel(x, y), Title(x, y)) << x << "," << y;
    }
    for (int y = 50; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Pixel(x, y), 85) << x << "," << y;
    }
    // The logo's colours stay; the rest has gone to the background green.
    const PaletteView title = TitlePalette();
    for (int entry = 1; entry <= 39; ++entry) {
        for (int c = 0; c < 3; ++c) {
            const int expected = entry >= 24 && entry <= 29 ? (c == 1   ? 19
                                                               : c == 2 ? 13
                                                                        : 0)
                                                            : title[entry * 3 + c];
            ASSERT_EQ(DacEntry(entry, c), expected) << entry;
        }
    }
    for (int entry = 40; entry <= 254; ++entry) {
        EXPECT_EQ(DacEntry(entry, 0), 0) << entry;
        EXPECT_EQ(DacEntry(entry, 1), 19) << entry;
        EXPECT_EQ(DacEntry(entry, 2), 13) << entry;
    }
}

// The band at its most lowers the hidden line's body (232) to 225, the lightest green that
// shows there.
TEST_F(LogoReveal, TheBandLightsTheHiddenLine) {
    int brightest = 0;
    machine.Hooks().frame = [&](const pc::Frame& frame) {
        for (int y = 60; y <= 84; ++y) {
            for (int x = 0; x < 320; ++x) {
                const uint8_t v = frame.pixels[y * 320 + x];
                brightest = std::max(brightest, static_cast<int>(frame.dac[v * 3 + 1]));
            }
        }
    };
    RunLogoReveal();
    EXPECT_EQ(brightest, TitlePalette()[225 * 3 + 1]);
}

TEST_F(LogoReveal, AKeyDuringARightwardSweepEndsItAfterThatFrame) {
    Type("x");
    const int before = frames_seen;
    RunLogoReveal();
    const int frames = frames_seen - before;
    EXPECT_GE(frames, 33);
    EXPECT_LE(frames, 35);
    EXPECT_TRUE(pc::BiosKeyAvailable());  // left unread
    // No fill: the picture is still below the logo, the band one step on (columns 4..67).
    EXPECT_EQ(Pixel(160, 150), Title(160, 150));
    EXPECT_EQ(Pixel(200, 70), Title(200, 70));
    EXPECT_EQ(Pixel(2, 70), Title(2, 70));        // raised again
    EXPECT_EQ(Pixel(4, 70), Title(4, 70) - 1);    // one block over it
    EXPECT_EQ(Pixel(36, 70), Title(36, 70) - 7);  // seven blocks over the middle
    EXPECT_EQ(Pixel(66, 70), Title(66, 70) - 1);
}

TEST_F(LogoReveal, ThePictureShowDrawsTheColumnAndRampsTheBackdrop) {
    RunLogoReveal();
    const int before = frames_seen;
    RunPictureShow();
    const int frames = frames_seen - before;
    // 200 rows, then the echo object's 1429 frames, which leave the picture as it was.
    EXPECT_GE(frames, 199 + 1429);
    EXPECT_LE(frames, 201 + 1429);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool side = x < 100 && !(y >= 20 && y <= 46 && x >= 50);
            const uint8_t expected = side     ? SidePicture[y * SideWidth + x]
                                     : y < 50 ? Title(x, y)
                                              : 85;
            ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
        }
    }
    auto entry = [&](int e) {
        return std::array<int, 3>{Dac()[e * 3], Dac()[e * 3 + 1], Dac()[e * 3 + 2]};
    };
    EXPECT_EQ(entry(85), (std::array<int, 3>{0, 19, 13}));
    EXPECT_EQ(entry(86), (std::array<int, 3>{0, 18, 14}));  // 29 * 19 / 30 + 19 / 30, truncated
    EXPECT_EQ(entry(115), (std::array<int, 3>{0, 19, 63}));
    EXPECT_EQ(entry(175), (std::array<int, 3>{63, 63, 63}));
    // The logo's colours are the side picture's, which equal the title's.
    for (int e = 1; e <= 23; ++e)
        EXPECT_EQ(Dac()[e * 3], TitlePalette()[e * 3]) << e;
}

}  // namespace
}  // namespace intro
