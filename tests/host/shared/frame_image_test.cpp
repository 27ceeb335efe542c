// Text-mode frames drawn as the VGA's character generator draws them: glyph bits in the
// foreground colour, the rest in the background, the cursor on the cell's last lines; and
// when two images show the same picture.
#include "host/shared/frame_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/shared/console_font.h"

namespace host {
namespace {

TEST(FrameImage, GraphicsFramesPassThrough) {
    auto frame = std::make_unique<pc::Frame>();
    frame->mode = pc::Frame::Mode::Graphics;
    frame->pixels[321] = 77;
    frame->dac[3] = 63;
    FrameImage image;
    DrawFrame(*frame, image);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(image.indices[321], 77);
    EXPECT_EQ(image.dac[3], 63);
}

TEST(FrameImage, TextCellsUseTheFontAndTheAttributeColours) {
    auto frame = std::make_unique<pc::Frame>();
    frame->mode = pc::Frame::Mode::Text;
    // 'A' at column 2, row 1: bright white (0Fh) on blue (1), with the blink bit (80h) set,
    // which is not a background colour.
    frame->cells[1 * 80 + 2] = 0x9F41;
    frame->cursor_column = 10;
    frame->cursor_row = 24;
    frame->number = 0;  // cursor in its visible half of the blink
    FrameImage image;
    DrawFrame(*frame, image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);

    auto at = [&](int x, int y) { return image.indices[static_cast<size_t>(y * 640 + x)]; };
    int lit = 0;
    for (int line = 0; line < 16; ++line) {
        const uint8_t bits = ConsoleFont['A' * 16 + line];
        for (int x = 0; x < 8; ++x) {
            const uint8_t expected = (bits & (0x80 >> x)) ? 0x0F : 0x01;
            ASSERT_EQ(at(2 * 8 + x, 16 + line), expected) << "line " << line << " x " << x;
            lit += expected == 0x0F;
        }
    }
    EXPECT_GT(lit, 10);  // the font really has an 'A'

    // The cursor: lines 13 and 14 of its cell, in the cell's foreground colour.
    frame->cells[24 * 80 + 10] = 0x0720;
    DrawFrame(*frame, image);
    EXPECT_EQ(at(80 + 3, 24 * 16 + 12), 0);
    EXPECT_EQ(at(80 + 3, 24 * 16 + 13), 7);
    EXPECT_EQ(at(80 + 3, 24 * 16 + 14), 7);
    EXPECT_EQ(at(80 + 3, 24 * 16 + 15), 0);
    frame->number = 16;  // blinked off
    DrawFrame(*frame, image);
    EXPECT_EQ(at(80 + 3, 24 * 16 + 13), 0);
}

// Two frames show the same picture when pixels, palette and size agree, whatever their
// numbers; one pixel, one DAC byte or the mode is enough to tell them apart.
TEST(FrameImage, SamePictureLooksAtPixelsPaletteAndSizeOnly) {
    auto frame = std::make_unique<pc::Frame>();
    frame->mode = pc::Frame::Mode::Graphics;
    FrameImage first, second;
    DrawFrame(*frame, first);
    frame->number = 1;
    DrawFrame(*frame, second);
    EXPECT_TRUE(SamePicture(first, second));

    frame->pixels[63999] = 1;
    DrawFrame(*frame, second);
    EXPECT_FALSE(SamePicture(first, second));
    frame->pixels[63999] = 0;
    frame->dac[767] = 1;
    DrawFrame(*frame, second);
    EXPECT_FALSE(SamePicture(first, second));
    frame->dac[767] = 0;
    frame->mode = pc::Frame::Mode::Text;
    DrawFrame(*frame, second);
    EXPECT_FALSE(SamePicture(first, second));
}

}  // namespace
}  // namespace host
