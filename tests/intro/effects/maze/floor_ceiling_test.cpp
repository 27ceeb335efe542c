// Floor and ceiling row pairs: the set-up of a row and where its samples land.
#include "intro/effects/maze/floor_ceiling.h"

#include <gtest/gtest.h>

#include "intro/effects/maze/maze_walk.h"
#include "maze_fixture.h"

namespace intro {
namespace {

using FloorCeiling = MazeFixture;

TEST_F(FloorCeiling, FirstRowPairAtAngleZero) {
    ViewX = 0x00041000;
    ViewY = 0x00081000;
    const FloorRowSetup row = SetupFloorRow(0, FloorDistance[11], FloorStep[11]);
    // Straight ahead along +x, 15.625 cells: u = (1024000 + 0x41000) >> 2, its low 16 bits.
    EXPECT_EQ(row.u0, 60416);
    // v from the inverted fraction of y: (0x81000 ^ 0xFFFF) >> 2.
    EXPECT_EQ(row.v0, 15359);
    // sin 0 = 0: sideways only along v, by 118250 * 2048 >> 17.
    EXPECT_EQ(row.du, 0);
    EXPECT_EQ(row.dv, 1847);
}

TEST_F(FloorCeiling, RowPairFillsTwoColumnsPerSampleOnBothRows) {
    const FloorRowSetup row{0x1234, 0x5678, 0x0150, 0xFEC0};
    DrawFloorRowPair(11, row);
    auto floor_texel = [&](uint16_t u, uint16_t v) {
        return sheet[((u >> 8) & 63) * 256 + ((v >> 8) & 63) + 64];
    };
    auto sample = [&](int k) {
        return floor_texel(static_cast<uint16_t>(row.u0 + k * row.du),
                           static_cast<uint16_t>(row.v0 + k * row.dv));
    };
    for (int k = 0; k < 80; ++k) {
        // Right half steps by -(du, dv), left half by +(du, dv), both from the centre.
        ASSERT_EQ(Pixel(160 + 2 * k, 100), sample(-k)) << k;
        ASSERT_EQ(Pixel(161 + 2 * k, 100), sample(-k)) << k;
        ASSERT_EQ(Pixel(159 - 2 * k, 100), sample(k)) << k;
        ASSERT_EQ(Pixel(158 - 2 * k, 100), sample(k)) << k;
    }
    // The ceiling row mirrors the floor row about row 89 and reads texture 2 at the same place.
    for (int x = 0; x < 320; ++x) {
        const uint16_t k = static_cast<uint16_t>(x >= 160 ? -((x - 160) / 2) : (159 - x) / 2);
        const uint16_t u = static_cast<uint16_t>(row.u0 + k * row.du);
        const uint16_t v = static_cast<uint16_t>(row.v0 + k * row.dv);
        ASSERT_EQ(Pixel(x, 78), sheet[((u >> 8) & 63) * 256 + ((v >> 8) & 63) + 128]) << x;
    }
}

TEST_F(FloorCeiling, RowsRoundTheHorizonAreLeftAlone) {
    ViewX = 0x00041000;
    ViewY = 0x00081000;
    DrawFloorAndCeiling(3);
    for (int y = 0; y <= 178; ++y) {
        const bool painted = y <= 78 || y >= 100;
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(Pixel(x, y) != Untouched, painted) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace intro
