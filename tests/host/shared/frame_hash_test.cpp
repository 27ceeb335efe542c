// Frame digests: the line's format, and that every part of what the screen shows counts.
#include "host/shared/frame_hash.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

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

// Frames hashed side by side give each the digest it has alone: a mix of modes in any
// count, so that groups of every size and the frames between them are covered.
TEST(FrameHash, DigestsSideBySideAreEachFramesOwn) {
    std::vector<std::unique_ptr<pc::Frame>> frames;
    uint32_t seed = 7;
    for (int i = 0; i < 11; ++i) {
        auto frame = std::make_unique<pc::Frame>();
        frame->mode = i % 4 == 2 ? pc::Frame::Mode::Text : pc::Frame::Mode::Graphics;
        for (uint8_t& pixel : frame->pixels)
            pixel = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
        for (uint16_t& cell : frame->cells)
            cell = static_cast<uint16_t>((seed = seed * 1664525 + 1013904223) >> 16);
        for (uint8_t& entry : frame->dac)
            entry = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 26);
        frame->cursor_column = i;
        frames.push_back(std::move(frame));
    }
    for (size_t count = 0; count <= frames.size(); ++count) {
        std::vector<const pc::Frame*> batch;
        for (size_t i = 0; i < count; ++i)
            batch.push_back(frames[i].get());
        std::vector<uint64_t> digests(count);
        FrameDigests(batch, digests);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(digests[i], FrameDigest(*frames[i])) << count << " frames, frame " << i;
    }
}

}  // namespace
}  // namespace host
