// Silence without a card: contiguous blocks at 48 kHz from power-on, each at the time of its
// first sample, up to exactly the time asked for and never twice.
#include "host/record/silent_card.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

TEST(SilentCard, PlaysSilenceFromPowerOnUpToEachTimeOnce) {
    SilentCard card;
    std::vector<AudioBlock> blocks;
    auto keep = [&](const AudioBlock& block) {
        for (size_t i = 0; i < 2 * block.frames; ++i)
            ASSERT_EQ(block.samples[i], 0);
        blocks.push_back(block);
    };
    card.PlayUntil(250'000'000, keep);  // a quarter second: 12000 frames in blocks of 4800
    card.PlayUntil(250'000'000, keep);  // nothing more
    card.PlayUntil(250'010'000, keep);  // 10 us: no whole frame yet
    card.PlayUntil(250'030'000, keep);  // 30 us: the frame at 250.0208 ms
    uint64_t frames = 0;
    for (const AudioBlock& block : blocks) {
        EXPECT_EQ(block.rate_millihertz, 48'000'000u);
        EXPECT_EQ(block.time, pc::TimeOfTick(frames, 48000));
        frames += block.frames;
    }
    EXPECT_EQ(blocks.size(), 4u);
    EXPECT_EQ(frames, 12001u);
}

}  // namespace
}  // namespace host
