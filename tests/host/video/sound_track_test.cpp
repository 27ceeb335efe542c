// The sound under the pictures, without FFmpeg: each block at its own time whatever the card's
// rate, overlaps dropped and gaps silent, and never handed on past the pictures.
#include "host/video/sound_track.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace host {
namespace {

// The card after its reset: 617400 Hz over 14 voices.
constexpr uint32_t kCardRate = 44100000;

struct Track {
    std::vector<int16_t> left;  // what was handed on
    bool fail = false;
    SoundTrack track{[this](const int16_t* samples, size_t frames) {
        for (size_t i = 0; i < frames; ++i)
            left.push_back(samples[2 * i]);
        return !fail;
    }};
};

// `frames` of silence at the card's rate with a click at `click`.
std::vector<int16_t> Block(size_t frames, size_t click = SIZE_MAX) {
    std::vector<int16_t> samples(2 * frames, 0);
    if (click < frames) samples[2 * click] = samples[2 * click + 1] = 30000;
    return samples;
}

size_t Peak(const std::vector<int16_t>& samples) {
    size_t at = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > std::abs(samples[at])) at = i;
    return at;
}

TEST(SoundTrack, PlacesTheSoundAtItsTimeAndHandsOnOnlyAsFarAsAsked) {
    Track t;
    // A second at 44.1 kHz, from 0.5 s into the track, with a click 0.25 s in: 0.75 s.
    const auto block = Block(44100, 11025);
    t.track.Add(block.data(), 44100, kCardRate, 24000);
    ASSERT_TRUE(t.track.Release(30000, false));
    EXPECT_EQ(t.left.size(), 30000u);  // the silence before the run, then the run so far
    EXPECT_EQ(t.track.Written(), 30000);
    t.track.Finish();
    ASSERT_TRUE(t.track.Release(96000, true));
    ASSERT_EQ(t.left.size(), 96000u);  // padded with silence to the end asked for
    EXPECT_NEAR(static_cast<double>(Peak(t.left)), 36000, 2);
}

TEST(SoundTrack, ARunAtANewRateStartsAtItsOwnTimeOverlapDroppedGapSilent) {
    Track t;
    const auto first = Block(4410);  // 0.1 s at 44.1 kHz: 4800 samples
    t.track.Add(first.data(), 4410, kCardRate, 0);
    // 22.05 kHz from 0.09 s, overlapping the last 10 ms, with a click at its 0.05 s.
    const auto overlap = Block(2205, 1102);
    t.track.Add(overlap.data(), 2205, kCardRate / 2, 4320);
    t.track.Finish();
    ASSERT_TRUE(t.track.Release(20000, true));
    ASSERT_EQ(t.left.size(), 20000u);
    EXPECT_NEAR(static_cast<double>(Peak(t.left)), 4320 + 2400, 3);
}

TEST(SoundTrack, AFailingSinkIsSaid) {
    Track t;
    t.fail = true;
    const auto block = Block(441);
    t.track.Add(block.data(), 441, kCardRate, 0);
    EXPECT_FALSE(t.track.Release(480, true));
}

}  // namespace
}  // namespace host
