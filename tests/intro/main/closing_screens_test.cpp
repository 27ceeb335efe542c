// The closing screens: their texts, their palette with a black cell background, and the
// black screen they end on.
#include "intro/main/closing_screens.h"

#include <gtest/gtest.h>

#include <vector>

#include "intro/assets/pictures.h"
#include "intro/display/frame_timer.h"
#include "intro/display/palette.h"
#include "intro/display/text_writer.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace intro {
namespace {

class ClosingScreens : public testing_support::MachineTest {
  protected:
    // As the sphere leaves things: its timer removed, the landscape's purple fade colour.
    void SetUp() override {
        InitTextWriter();
        ResetFrameTimer();  // so the first WaitFrame returns at once, as at power-on
        InstallFrameTimer();
        WaitFrame();
        StartFrameTimer();
        RemoveFrameTimer();
        FadeColor = {12, 2, 8};
    }
};

TEST_F(ClosingScreens, FadeTheTextsInOnBlackAndEndBlack) {
    // Frames at the top of each fade-in: where the text's body colour is at its brightest.
    std::vector<pc::Frame> bright;
    bool was_bright = false;
    machine.Hooks().frame = [&](const pc::Frame& frame) {
        const bool now = frame.dac[246 * 3] == 40 && frame.dac[246 * 3 + 1] == 48;
        if (now && !was_bright) bright.push_back(frame);
        was_bright = now;
        last_frame = frame;
    };
    RunClosingScreens();
    ASSERT_EQ(bright.size(), 3u);
    for (const pc::Frame& frame : bright) {
        // The glyph cells' background is black, like the cleared screen.
        EXPECT_EQ(frame.dac[254 * 3], 0);
        EXPECT_EQ(frame.dac[254 * 3 + 1], 0);
        EXPECT_EQ(frame.dac[254 * 3 + 2], 0);
        EXPECT_EQ(frame.dac[255 * 3], 63);
    }
    // Screen 1 has its lines at rows 60, 85 and 110 from column 30; screen 3 only "the end".
    auto body_in = [](const pc::Frame& f, int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 20; ++y) {
            for (int x = 0; x < 320; ++x)
                n += f.pixels[y * 320 + x] == GlyphBody;
        }
        return n;
    };
    EXPECT_GT(body_in(bright[0], 60), 200);
    EXPECT_GT(body_in(bright[0], 110), 50);
    EXPECT_GT(body_in(bright[1], 85), 100);
    EXPECT_EQ(body_in(bright[1], 110), 0);
    EXPECT_GT(body_in(bright[2], 60), 30);
    EXPECT_EQ(body_in(bright[2], 85), 0);
    // "the end" starts 14 spaces in: column 30 + 112.
    for (int y = 60; y < 80; ++y) {
        for (int x = 0; x < 142; ++x)
            ASSERT_EQ(bright[2].pixels[y * 320 + x], 0) << x;
    }

    // At the end every pixel of the screen shows black: the next frame will be black.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint8_t v = Pixel(x, y);
            ASSERT_EQ(Dac()[v * 3] + Dac()[v * 3 + 1] + Dac()[v * 3 + 2], 0) << x << "," << y;
        }
    }
    EXPECT_EQ(FadeColor.red + FadeColor.green + FadeColor.blue, 0);
}

TEST_F(ClosingScreens, TheTextsAreDrawnOnTheFadeColourLeftBefore) {
    // Before the first fade step, every entry but 0 holds (12, 2, 8).
    bool seen = false;
    machine.Hooks().frame = [&](const pc::Frame& frame) {
        if (seen || frame.dac[246 * 3] != 12) return;
        seen = true;
        for (int e = 1; e < 256; ++e) {
            EXPECT_EQ(frame.dac[e * 3], 12) << e;
            EXPECT_EQ(frame.dac[e * 3 + 1], 2) << e;
        }
    };
    RunClosingScreens();
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace intro
