// The text writer on a machine in mode 13h: what a text puts on the screen and where.
#include "intro/display/text_writer.h"

#include <gtest/gtest.h>

#include "intro/assets/glyph_strip.h"
#include "intro/display/vga.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace intro {
namespace {

// Marks pixels that no text has written. DrawnWidth can't see a glyph pixel of this same value, so
// it has to stay a colour the strip doesn't use in a cell's last column.
constexpr uint8_t Untouched = 0x5A;

class TextWriter : public testing_support::MachineTest {
  protected:
    void SetUp() override {
        InitTextWriter();
        pc::BiosSetVideoMode(Mode13h);
        // 64000 bytes are the whole 320 by 200 screen, so a stray pixel anywhere stands out
        // against the fill.
        pc::FillVideo(0, Untouched, 64000);
    }

    uint8_t Strip(int x, int y) { return GlyphStrip[y * GlyphStripWidth + x]; }

    // The columns of rows 0..19 that differ from the untouched fill.
    int DrawnWidth() {
        // Starting at -1 makes an untouched screen give width 0. The result is one past the
        // rightmost changed column, which equals the text's width only when the text starts at
        // column 0.
        int right = -1;
        // Five rows more than a glyph's twenty, so a spill just below the text counts too.
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (Pixel(x, y) != Untouched) right = std::max(right, x);
            }
        }
        return right + 1;
    }
};

TEST_F(TextWriter, TheEndMarkAloneDrawsNothing) {
    constexpr auto text = LengthPrefixed("*");
    DrawText(0, text.data());
    EXPECT_EQ(DrawnWidth(), 0);
}

TEST_F(TextWriter, TwoLettersFillSixteenColumnsOfTwentyRows) {
    constexpr auto text = LengthPrefixed("ab*");
    DrawText(0, text.data());
    // The cells of a and b lie side by side in the strip, at 0 and 8, so screen and strip columns
    // agree across both letters.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Pixel(x, y), Strip(x, y)) << x << "," << y;
        EXPECT_EQ(Pixel(16, y), Untouched);
    }
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Pixel(x, 20), Untouched);
    EXPECT_EQ(DrawnWidth(), 16);
}

TEST_F(TextWriter, IAdvancesByFourAndWByTwelve) {
    constexpr auto text = LengthPrefixed("iwa*");
    DrawText(0, text.data());
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(Pixel(x, y), Strip(64 + x, y));
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(Pixel(4 + x, y), Strip(174 + x, y));
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Pixel(16 + x, y), Strip(x, y));
    }
    // 4 for i, 12 for w and 8 for a.
    EXPECT_EQ(DrawnWidth(), 24);
}

TEST_F(TextWriter, LeadingSpacesMoveRightAndLeaveTheScreenAlone) {
    constexpr auto text = LengthPrefixed("  z*");
    const uint16_t offset = 10 * 320 + 30;  // (30, 10)
    DrawText(offset, text.data());
    for (int y = 10; y < 30; ++y) {
        // Two spaces of 8 columns each put the z at 30 + 16 = 46.
        for (int x = 30; x < 46; ++x)
            ASSERT_EQ(Pixel(x, y), Untouched) << x << "," << y;
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Pixel(46 + x, y), Strip(202 + x, y - 10));
    }
}

TEST_F(TextWriter, CodesAboveZTakeTheCellOfA) {
    // The brace is code 123, the first after z.
    constexpr auto text = LengthPrefixed("{*");
    DrawText(0, text.data());
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Pixel(x, y), Strip(x, y));
    }
}

TEST(GlyphCells, FollowTheTable) {
    EXPECT_EQ(CellOf('a').x, 0);
    EXPECT_EQ(CellOf('h').x, 56);
    EXPECT_EQ(CellOf('i').x, 64);
    EXPECT_EQ(CellOf('i').width, 4);
    EXPECT_EQ(CellOf('j').x, 68);
    // The step from here to m at 94 makes l 10 wide.
    EXPECT_EQ(CellOf('l').x, 84);
    EXPECT_EQ(CellOf('m').x, 94);
    EXPECT_EQ(CellOf('v').x, 166);
    EXPECT_EQ(CellOf('w').x, 174);
    EXPECT_EQ(CellOf('w').width, 12);
    EXPECT_EQ(CellOf('x').x, 186);
    EXPECT_EQ(CellOf('z').x, 202);
    EXPECT_EQ(CellOf(200).x, 0);
}

}  // namespace
}  // namespace intro
