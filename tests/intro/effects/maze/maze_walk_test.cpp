// The walk through the script and what the viewer sees at its end.
#include "intro/effects/maze/maze_walk.h"

#include <gtest/gtest.h>

#include "intro/effects/maze/wall_caster.h"
#include "maze_fixture.h"

namespace intro {
namespace {

using MazeWalk = MazeFixture;

TEST_F(MazeWalk, TurnsOnTheSpotThenWalksToTheBlackWall) {
    StartWalk();
    WalkRecords(1);
    EXPECT_EQ(ViewAngle, 1923);  // record 0, angle 3, biased by a full turn
    WalkRecords(546);
    EXPECT_EQ(ViewX, 0x00041000);
    EXPECT_EQ(ViewY, 0x00081000);
    // Record 547, the first step, at angle 1641.
    WalkRecords(1);
    EXPECT_EQ(ViewX, 0x00041000 + 1024);
    EXPECT_EQ(ViewY, 0x00081000 + 1024);
    WalkRecords(1782 - 547);
    EXPECT_EQ(WalkStepsTaken, 1783);
    EXPECT_EQ(ViewX, 0x000D2800);  // about (13.156, 13.516)
    EXPECT_EQ(ViewY, 0x000D8400);
    EXPECT_EQ(ViewAngle % 1920, 1032);
}

TEST_F(MazeWalk, TheViewIsBlackFromRecord1770On) {
    StartWalk();
    WalkRecords(1770);
    for (int record = 1770; record <= 1782; ++record) {
        WalkRecords(1);
        RenderView();
        // Column 0 is the presenter's to blank.
        for (int y = 0; y < 178; ++y) {
            for (int x = 1; x < 320; ++x)
                ASSERT_EQ(Pixel(x, y), 0) << record << ": " << x << "," << y;
        }
    }
}

TEST_F(MazeWalk, ALastFrameMayReadPastTheScript) {
    StartWalk();
    WalkRecords(1783);
    const int32_t x = ViewX, y = ViewY;
    WalkRecords(5);  // two spare records and three beyond the table: turns only
    EXPECT_EQ(ViewX, x);
    EXPECT_EQ(ViewY, y);
    EXPECT_EQ(ViewAngle, 1920);
}

}  // namespace
}  // namespace intro
