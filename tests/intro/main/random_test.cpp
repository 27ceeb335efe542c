// The shared generator: its sequence for a seed, its range and its spread.
#include "intro/main/random.h"

#include <gtest/gtest.h>

#include <array>

namespace intro {
namespace {

// The terrain and the sphere's shades are replayed from the seed, so the stream itself is
// pinned: these values follow seed * 134775813 + 1, high word scaled by n.
TEST(Random, SequenceForASeed) {
    struct Draw {
        uint16_t n;
        uint16_t expected;
    };
    constexpr std::array<Draw, 8> draws{{
        {2048, 789},  // the map's first edge displacement range, 8 * 256
        {2048, 592},
        {32768, 2612},  // a blend target
        {10, 5},        // the sphere's shade ranges
        {5, 3},
        {20, 6},
        {1, 0},
        {65535, 5196},
    }};
    SeedRandom(12345);
    for (const Draw& draw : draws)
        EXPECT_EQ(Random(draw.n), draw.expected) << draw.n;
}

TEST(Random, SameSeedSameStreamAndReseedRestarts) {
    SeedRandom(7);
    std::array<uint16_t, 16> first{};
    for (uint16_t& value : first)
        value = Random(1000);
    SeedRandom(7);
    for (const uint16_t value : first)
        EXPECT_EQ(Random(1000), value);
}

// Every value in 0 .. n - 1 and nothing outside, with an even share for each: a bias here
// would tilt the terrain towards one side of its range.
TEST(Random, StaysInRangeAndSpreadsEvenly) {
    SeedRandom(1);
    constexpr int kBuckets = 16;
    constexpr int kDraws = 160000;
    std::array<int, kBuckets> counts{};
    for (int i = 0; i < kDraws; ++i) {
        const uint16_t value = Random(kBuckets);
        ASSERT_LT(value, kBuckets);
        ++counts[value];
    }
    for (const int count : counts)
        EXPECT_NEAR(count, kDraws / kBuckets, 300);
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(1), 0);
}

}  // namespace
}  // namespace intro
