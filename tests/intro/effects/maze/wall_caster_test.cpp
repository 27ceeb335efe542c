// Rays through the maze and wall columns, on cases worked out by hand.
#include "intro/effects/maze/wall_caster.h"

#include <gtest/gtest.h>

#include "intro/effects/maze/maze_walk.h"
#include "maze_fixture.h"

namespace intro {
namespace {

using WallCaster = MazeFixture;

TEST_F(WallCaster, CentreColumnFromTheStart) {
    ViewX = 0x00041000;  // (4.0625, 8.0625)
    ViewY = 0x00081000;
    // Column 160 of view angle 1923 looks along angle 3, onto the stone wall of column 8.
    CastRay(3);
    EXPECT_EQ(HitDistance, 258048u);  // 3.9375 cells
    EXPECT_EQ(HitWallValue, 1);
    const uint32_t i = (HitDistance * static_cast<uint32_t>(ColumnCos[160])) >> 21;
    EXPECT_EQ(i, 252u);
    EXPECT_EQ(WallHeight[i], 87);

    // Height 87: h' = 86, drawn over 87 rows from row 46, the step added before each read.
    DrawWallColumn(160, 87, HitTexColumn, HitWallValue);
    const uint32_t p0 = HitTexColumn * 256u;
    const uint32_t step = (64u << 16) / 86;
    EXPECT_EQ(Pixel(160, 45), Untouched);
    for (uint32_t k = 1; k <= 87; ++k) {
        ASSERT_EQ(Pixel(160, 45 + static_cast<int>(k)), sheet[p0 + ((k * step) >> 16)]) << k;
    }
    EXPECT_EQ(Pixel(160, 133), Untouched);
}

TEST_F(WallCaster, RaysAlongTheGridUseOneTraceOnly) {
    ViewX = 0x00041000;
    ViewY = 0x00081000;
    for (const uint16_t theta : {uint16_t{480}, uint16_t{1440}}) {
        EXPECT_EQ(TraceVerticalLines(theta).distance, NoHitDistance) << theta;
        EXPECT_NE(TraceHorizontalLines(theta).distance, NoHitDistance) << theta;
    }
    for (const uint16_t theta : {uint16_t{0}, uint16_t{960}}) {
        EXPECT_EQ(TraceHorizontalLines(theta).distance, NoHitDistance) << theta;
        EXPECT_NE(TraceVerticalLines(theta).distance, NoHitDistance) << theta;
    }
}

TEST_F(WallCaster, TiesGoToTheVerticalLines) {
    // From the middle of cell (5, 2) at 135 degrees, both traces first cross at the corner of
    // the wall cell (4, 1), half a cell away on each axis.
    ViewX = 0x00028000;
    ViewY = 0x00058000;
    const LineHit vertical = TraceVerticalLines(720);
    const LineHit horizontal = TraceHorizontalLines(720);
    ASSERT_EQ(vertical.distance, horizontal.distance);
    EXPECT_EQ(vertical.distance, 0x8000u * 2048 / 1448);
    CastRay(720);
    EXPECT_EQ(HitDistance, vertical.distance);
    // The vertical face is mirrored at this angle, the horizontal one is not: 63 tells them
    // apart.
    EXPECT_EQ(HitTexColumn, 63);
}

TEST_F(WallCaster, ColumnsOfEveryHeight) {
    struct Case {
        uint16_t h;
        uint8_t t, m;
        int first_row, rows;
        uint32_t start;  // 16.16 sheet position before the first step
    };
    const Case cases[] = {
        {87, 5, 1, 46, 87, (5u * 256) << 16},
        {177, 9, 1, 1, 177, (9u * 256) << 16},  // rows 1..177
        {178, 9, 1, 0, 178, (9u * 256) << 16},  // clipped, s = 0
        // One cell away: s = 83 rows cut off at 12192/65536 each.
        {344, 2, 1, 0, 178, ((2u * 256 + 15) << 16) + 28896},
        // The black wall starts one byte before texture 3 and shows exactly its 64 texels.
        {64, 63, 0xC0, 57, 64, (63u * 256 + 0xBF) << 16},
    };
    for (const Case& c : cases) {
        std::fill(frame.begin(), frame.end(), Untouched);
        DrawWallColumn(100, c.h, c.t, c.m);
        const uint32_t even_h = c.h & ~1u;
        const uint32_t step = (64u << 16) / even_h;
        uint32_t p = c.start;
        for (int row = 0; row < ViewRows; ++row) {
            const bool drawn = row >= c.first_row && row < c.first_row + c.rows;
            if (drawn) p += step;
            ASSERT_EQ(Pixel(100, row), drawn ? sheet[p >> 16] : Untouched)
                << "h " << c.h << " row " << row;
        }
        if (c.m == 0xC0) {
            for (int k = 0; k < 64; ++k)
                EXPECT_EQ(sheet[(p >> 16) - 63 + k], 0);
        }
    }
    // Below two pixels nothing is drawn.
    std::fill(frame.begin(), frame.end(), Untouched);
    DrawWallColumn(100, 1, 0, 1);
    for (int row = 0; row < ViewRows; ++row)
        ASSERT_EQ(Pixel(100, row), Untouched);
}

TEST_F(WallCaster, StoneWallOfHeight64EndsInTheFloorTexture) {
    DrawWallColumn(10, 64, 7, 1);
    for (int k = 1; k <= 63; ++k)
        EXPECT_EQ(Pixel(10, 56 + k), sheet[7 * 256 + k]) << k;
    EXPECT_EQ(Pixel(10, 120), sheet[7 * 256 + 64]);  // texel 0 of texture 1
}

}  // namespace
}  // namespace intro
