// Frame digests: the line's format, and that every part of what the screen shows counts.
#include "host/shared/frame_hash.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace host {
namespace {

TEST(FrameHash, Fnv1aGivesTheReferenceValues) {
    const uint8_t a[] = {'a'};
    const uint8_t foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    EXPECT_EQ(Fnv1a({}), 0xCBF29CE484222325u);
    EXPECT_EQ(Fnv1a(a), 0xAF63DC4C8601EC8Cu);
    EXPECT_EQ(Fnv1a(foobar), 0x85944171F73967E8u);
}

TEST(FrameHash, LineHasNumberModeAndSixteenHexDigits) {
    auto frame = std::make_unique<pc::Frame>();
    frame->number = 1234;
    frame->mode = pc::Frame::Mode::Graphics;
    const std::regex format("1234 graphics [0-9a-f]{16}");
    EXPECT_TRUE(std::regex_match(HashLine(*frame), format)) << HashLine(*frame);
    frame->mode = pc::Frame::Mode::Text;
    EXPECT_TRUE(std::regex_match(HashLine(*frame), std::regex("1234 text [0-9a-f]{16}")));
}

TEST(FrameHash, EveryVisiblePartChangesTheDigest) {
    auto graphics = std::make_unique<pc::Frame>();
    graphics->mode = pc::Frame::Mode::Graphics;
    const uint64_t base = FrameDigest(*graphics);

    auto changed = std::make_unique<pc::Frame>(*graphics);
    changed->pixels[63999] = 1;  // the last pixel
    EXPECT_NE(FrameDigest(*changed), base);
    *changed = *graphics;
    changed->dac[767] = 1;  // blue of entry 255
    EXPECT_NE(FrameDigest(*changed), base);
    // What the screen does not show: the frame's number and time, the text buffer behind
    // a graphics mode.
    *changed = *graphics;
    changed->number = 99;
    changed->time = 12345;
    changed->cells[0] = 0x0741;
    EXPECT_EQ(FrameDigest(*changed), base);

    auto text = std::make_unique<pc::Frame>();
    text->mode = pc::Frame::Mode::Text;
    const uint64_t text_base = FrameDigest(*text);
    *changed = *text;
    changed->cells[80 * 25 - 1] = 0x0100;  // attribute byte of the last cell
    EXPECT_NE(FrameDigest(*changed), text_base);
    *changed = *text;
    changed->cursor_column = 5;
    EXPECT_NE(FrameDigest(*changed), text_base);
}

}  // namespace
}  // namespace host
