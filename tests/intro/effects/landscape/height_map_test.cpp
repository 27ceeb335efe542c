// The height map: its wrapping, the midpoint clamp and displacement range, a full build
// without holes or seams, and the in-place smoothing pass.
#include "intro/effects/landscape/height_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "intro/main/random.h"

namespace intro {
namespace {

class HeightMapTest : public ::testing::Test {
  protected:
    HeightMapTest() : map(HeightMapBytes, 0) { HeightMap = map.data(); }
    ~HeightMapTest() override { HeightMap = nullptr; }
    std::vector<uint8_t> map;
};

TEST_F(HeightMapTest, CellsWrapBothWaysAndStoreTheLowByte) {
    MapPut(256 + 3, -128 + 5, 0x1C8);
    EXPECT_EQ(map[5 * 256 + 3], 0xC8);
    EXPECT_EQ(MapGet(3, 5), 0xC8);
    EXPECT_EQ(MapGet(-253, 133), 0xC8);
    MapPut(-1, -1, 9);
    EXPECT_EQ(map[127 * 256 + 255], 9);
}

TEST(HeightMap, MidpointClamp) {
    struct Case {
        int16_t value, expected;
    };
    constexpr std::array<Case, 7> cases{{
        {300, 155},  // overshoot drops to mid-height, not to the top
        {256, 155},
        {255, 255},
        {2, 2},
        {1, 2},
        {0, 2},  // 0 would read as "no value yet"
        {-500, 2},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(ClampMidpoint(c.value), c.expected) << c.value;
}

// At the last subdividing level (s = 2) an edge midpoint moves by Random(16) - 8: over many
// seeds it covers -8 .. 7 and nothing more.
TEST_F(HeightMapTest, SmallestSquaresDisplaceByMinus8To7) {
    int lowest = 0, highest = 0;
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        std::fill(map.begin(), map.end(), 0);
        SeedRandom(seed);
        Subdivide(0, 0, 2, 1, 100, 100, 100, 100);
        const int shift = MapGet(1, 0) - 100;  // the top midpoint, the first draw
        lowest = std::min(lowest, shift);
        highest = std::max(highest, shift);
    }
    EXPECT_EQ(lowest, -8);
    EXPECT_EQ(highest, 7);
}

// The whole subdivision reaches every cell, its four corners meet in cell (0, 0), and it
// takes exactly one draw per edge midpoint: the sphere later reads on from the same stream.
TEST_F(HeightMapTest, SubdivisionFillsEveryCellWithOneDrawPerMidpoint) {
    SeedRandom(4242);
    Subdivide(0, 0, MapColumns, MapRows, 1, 1, 1, 1);
    EXPECT_EQ(map[0], 1);
    for (uint32_t i = 1; i < HeightMapBytes; ++i)
        ASSERT_GE(map[i], 2) << i;

    uint32_t seed = 4242;
    for (int draw = 0; draw < 87380; ++draw)
        seed = seed * 134775813u + 1u;
    EXPECT_EQ(RandomSeed, seed);
}

// Tiling the finished map must not show where it repeats: the steps across its wrapping
// column and row stay near those inside it (two unrelated columns differ about 17 times as
// much).
TEST_F(HeightMapTest, WrapsWithoutSeams) {
    SeedRandom(99);
    BuildHeightMap();
    const auto step = [](int x0, int y0, int x1, int y1) {
        return std::abs(MapGet(static_cast<int16_t>(x0), static_cast<int16_t>(y0)) -
                        MapGet(static_cast<int16_t>(x1), static_cast<int16_t>(y1)));
    };
    double seam_x = 0, inside_x = 0, seam_y = 0, inside_y = 0;
    for (int y = 0; y < MapRows; ++y) {
        seam_x += step(255, y, 256, y);
        for (int x = 0; x < 255; ++x)
            inside_x += step(x, y, x + 1, y) / 255.0;
    }
    for (int x = 0; x < MapColumns; ++x) {
        seam_y += step(x, 127, x, 128);
        for (int y = 0; y < 127; ++y)
            inside_y += step(x, y, x, y + 1) / 127.0;
    }
    EXPECT_LE(seam_x, 2 * inside_x);
    EXPECT_LE(seam_y, 2 * inside_y);
}

// One pass over a row: the left neighbour is already smoothed, the cell itself plays no
// part, and column 0 sees column 255 as it was before the pass.
TEST_F(HeightMapTest, SmoothingSmearsPeaksToTheRight) {
    struct Case {
        int peak_column;
        std::vector<std::pair<int, int>> expected;  // (column, value); the rest stay 0
    };
    const std::vector<Case> cases = {
        {2, {{1, 100}, {2, 50}, {3, 25}, {4, 12}, {5, 6}, {6, 3}, {7, 1}}},
        // Column 0 takes half the peak across the wrap; the peak column ends as the mean of
        // column 254 and the already smoothed column 0.
        {255,
         {{0, 100}, {1, 50}, {2, 25}, {3, 12}, {4, 6}, {5, 3}, {6, 1}, {254, 100}, {255, 100}}},
    };
    for (const Case& c : cases) {
        std::fill(map.begin(), map.end(), 0);
        MapPut(static_cast<int16_t>(c.peak_column), 77, 200);
        SmoothHeightMap();
        std::array<int, MapColumns> want{};
        for (const auto& [column, value] : c.expected)
            want[static_cast<size_t>(column)] = value;
        for (int x = 0; x < MapColumns; ++x)
            EXPECT_EQ(MapGet(static_cast<int16_t>(x), 77), want[static_cast<size_t>(x)])
                << "peak " << c.peak_column << ", column " << x;
        for (int y = 0; y < MapRows; ++y) {
            if (y != 77) {
                ASSERT_EQ(MapGet(5, static_cast<int16_t>(y)), 0);
            }
        }
    }
}

}  // namespace
}  // namespace intro
