// The walk script against its table of runs: the angle at each end of a run and the moves.
#include "intro/assets/walk_script.h"

#include <gtest/gtest.h>

namespace intro {
namespace {

TEST(WalkScript, LooksRoundOnTheSpotThenWalks) {
    for (int k = 0; k <= 546; ++k) {
        ASSERT_EQ(WalkScript[k].angle, 3 * (k + 1)) << "record " << k;
        ASSERT_EQ(WalkScript[k].move, 0) << "record " << k;
    }
    struct Run {
        int first, last;
        int first_angle, last_angle;
        int change;
    };
    const Run runs[] = {
        {547, 674, 1641, 1641, 0},   {675, 719, 1638, 1506, -3},
        {720, 785, 1506, 1506, 0},   {786, 896, 1509, 1839, 3},
        {897, 944, 1839, 1839, 0},   {945, 1162, 1842, 573, 3},  // up through 1917 and on from 0
        {1163, 1385, 570, 1824, -3},                             // down through 0 and on from 1917
        {1386, 1425, 1824, 1824, 0}, {1426, 1529, 1821, 1512, -3},
        {1530, 1576, 1512, 1512, 0}, {1577, 1585, 1509, 1485, -3},
        {1586, 1631, 1485, 1485, 0}, {1632, 1782, 1482, 1032, -3},
    };
    for (const Run& run : runs) {
        EXPECT_EQ(WalkScript[run.first].angle, run.first_angle) << "record " << run.first;
        EXPECT_EQ(WalkScript[run.last].angle, run.last_angle) << "record " << run.last;
        for (int k = run.first; k <= run.last; ++k) {
            ASSERT_EQ((WalkScript[k].angle - WalkScript[k - 1].angle + 1920) % 1920,
                      (run.change + 1920) % 1920)
                << "record " << k;
            ASSERT_NE(WalkScript[k].move, 0) << "record " << k;
        }
    }
    // The two spare records.
    for (int k = 1783; k <= 1784; ++k) {
        EXPECT_EQ(WalkScript[k].angle, 0);
        EXPECT_EQ(WalkScript[k].move, 0);
    }
}

}  // namespace
}  // namespace intro
