// Fades, fills and ramps, read back from the DAC.
#include "intro/display/palette.h"

#include <algorithm>

#include "support/machine_test.h"

namespace {

using namespace intro;
using testing_support::MachineTest;

class PaletteTest : public MachineTest {
  protected:
    PaletteTest() { FadeColor = {}; }
    // A palette whose every component is `value`.
    static Palette Flat(uint8_t value) {
        Palette p;
        p.fill(value);
        return p;
    }
    uint8_t Dac(int entry, int component) { return MachineTest::Dac()[entry * 3 + component]; }
};

TEST_F(PaletteTest, FadeLevelsBlendTowardsTheFadeColour) {
    struct Case {
        uint8_t level, palette, fade, expected;
        const char* why;
    } cases[] = {
        {0, 40, 7, 7, "level 0 is the fade colour"}, {32, 40, 7, 40, "level 32 is the palette"},
        {255, 40, 7, 40, "above 32 acts as 32"},     {16, 63, 0, 31, "half way, truncated"},
        {16, 0, 63, 31, "half way the other way"},   {1, 63, 0, 1, "one step in"},
    };
    for (const Case& c : cases) {
        FadeColor = {c.fade, c.fade, c.fade};
        FadePalette(c.level, 0, 256, Flat(c.palette));
        EXPECT_EQ(Dac(100, 1), c.expected) << c.why;
    }
}

TEST_F(PaletteTest, FillEqualsLevelZeroAndFirstOneLeavesEntryZero) {
    FadeColor = {1, 2, 3};
    FillPalette(1, 255);
    const auto filled = MachineTest::Dac();
    EXPECT_EQ(Dac(0, 0), 0);  // entry 0 as the mode set left it
    EXPECT_EQ(Dac(255, 2), 3);
    FadePalette(32, 0, 256, Flat(9));
    FadePalette(0, 1, 255, Flat(9));
    EXPECT_TRUE(std::equal(filled.begin() + 3, filled.end(), MachineTest::Dac().begin() + 3));
    EXPECT_EQ(Dac(0, 0), 9);  // entry 0 is left as it was
}

TEST_F(PaletteTest, RampRunsFromItsStartToTheTarget) {
    PictureRampStart = {0, 19, 13};
    PictureShowRamp(100, 30, 0, 19, 63);
    EXPECT_EQ(Dac(100, 2), 13);
    EXPECT_EQ(Dac(101, 2), 14);
    EXPECT_EQ(Dac(102, 2), 16);
    EXPECT_EQ(Dac(130, 2), 63);
    // Each quotient is truncated on its own: a flat 19 dips to 18 between the ends.
    EXPECT_EQ(Dac(115, 1), 18);
    EXPECT_EQ(Dac(130, 1), 19);
    EXPECT_EQ(PictureRampStart.blue, 13);  // unchanged by the call
}

TEST_F(PaletteTest, LandscapeRampsJoinUpAndWriteTheirPalette) {
    Palette landscape{};
    LandscapeRampStart = {0, 0, 0};
    LandscapeRamp(10, 4, 8, 8, 8, landscape);
    LandscapeRamp(14, 2, 8, 0, 0, landscape);
    EXPECT_EQ(landscape[12 * 3], 4);
    EXPECT_EQ(landscape[14 * 3 + 1], 8);  // the second ramp starts where the first ended
    EXPECT_EQ(landscape[16 * 3 + 1], 0);
    EXPECT_EQ(Dac(12, 0), 4);
    EXPECT_EQ(LandscapeRampStart.red, 8);
}

}  // namespace
