// The maze tables against entries worked out by hand, and the walk's step vectors.
#include "intro/effects/maze/maze_tables.h"

#include <gtest/gtest.h>

#include <array>

namespace intro {
namespace {

// Angles count 1920 to the full turn, so 480 is a quarter turn and 240 is 45 degrees. One unit is
// 0.1875 degrees, whose tangent times 65536 is about 214.47, hence 214 at entry 1 and the inverse
// slope, 20026255, at entry 479. At 480 no finite slope exists and the entry must be 0.
TEST(MazeTables, EntriesAtTheEdgesOfTheirRanges) {
    FillMazeTables();
    struct Case {
        const char* table;
        // A bare pointer lets tables of different types and lengths share one list. Nothing checks
        // the index, so a new case has to stay inside its own table.
        const int32_t* entries;
        int index;
        int32_t expected;
    };
    // The wall heights follow 22000 / index, rounded to nearest: 22000 / 64 = 343.75 gives 344 and
    // 22000 / 1900 = 11.58 gives 12. Index 0 has no quotient and must hold 2. For the column
    // cosines, 160 units are 30 degrees, and 2048 * cos 30 = 1773.6 gives 1774.
    const Case cases[] = {
        // Parallel to x = n, and the steepest rays on both sides of straight up.
        {"StepYPerX", StepYPerX.data(), 480, 0},
        {"StepYPerX", StepYPerX.data(), 1440, 0},
        {"StepYPerX", StepYPerX.data(), 1, -214},
        {"StepYPerX", StepYPerX.data(), 479, -20026255},
        {"StepYPerX", StepYPerX.data(), 481, -20026255},
        {"StepYPerX", StepYPerX.data(), 240, -65536},
        {"StepYPerX", StepYPerX.data(), 720, -65536},
        {"StepYPerX", StepYPerX.data(), 1200, 65536},
        {"StepYPerX", StepYPerX.data(), 1680, 65536},
        {"StepXPerY", StepXPerY.data(), 0, 0},
        {"StepXPerY", StepXPerY.data(), 960, 0},
        {"StepXPerY", StepXPerY.data(), 1920, 0},
        {"StepXPerY", StepXPerY.data(), 1, 20026255},
        {"StepXPerY", StepXPerY.data(), 479, 214},
        {"StepXPerY", StepXPerY.data(), 481, -214},
        {"AbsSin", AbsSin.data(), 240, 1448},
        {"AbsCos", AbsCos.data(), 240, 1448},
        {"AbsSin", AbsSin.data(), 480, 2048},
        {"AbsCos", AbsCos.data(), 480, 0},
        {"AbsCos", AbsCos.data(), 1440, 0},
        // Column 0 lies 160 units left of the centre, column 319 159 units right.
        {"ColumnCos", ColumnCos.data(), 160, 2048},
        {"ColumnCos", ColumnCos.data(), 0, 1774},
        {"ColumnCos", ColumnCos.data(), 319, 1777},
        {"WallHeight", WallHeight.data(), 0, 2},
        {"WallHeight", WallHeight.data(), 1, 22000},
        {"WallHeight", WallHeight.data(), 64, 344},
        {"WallHeight", WallHeight.data(), 1900, 12},
        {"FloorDistance", FloorDistance.data(), 11, 1024000},
        // Products above 32 bits for r <= 12.
        {"FloorStep", FloorStep.data(), 11, 118250},
        {"FloorStep", FloorStep.data(), 12, 108376},
        {"FloorStep", FloorStep.data(), 13, 100039},
        {"FloorStep", FloorStep.data(), 89, 14603},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entries[c.index], c.expected) << c.table << "[" << c.index << "]";
    }
}

// Every angle's walk step, against the runs of angles that share one.
TEST(MazeTables, WalkStepsMoveByWholeSixtyFourthsOfACell) {
    FillMazeTables();
    // A run begins one past the previous run's last angle, so the list must stay in ascending
    // order.
    struct Run {
        int last_angle;
        int32_t x, y;
    };
    // The changes fit a cosine and sine scaled to 2048, rounded, then cut toward zero to a
    // multiple of 1024. At angle 6 the cosine still rounds to 2048; at 7 it is 2047 and drops to
    // 1024. Angle 320 is 60 degrees, where the cosine is exactly one half and x still moves.
    const Run runs[] = {
        {6, 2048, 0},    {159, 1024, 0},   {320, 1024, -1024},  {473, 0, -1024},
        {486, 0, -2048}, {639, 0, -1024},  {800, -1024, -1024}, {953, -1024, 0},
        {966, -2048, 0}, {1119, -1024, 0}, {1280, -1024, 1024}, {1433, 0, 1024},
        {1446, 0, 2048}, {1599, 0, 1024},  {1760, 1024, 1024},  {1913, 1024, 0},
        {1920, 2048, 0},
    };
    // Declared outside the loop so that it carries on from run to run; the last run ends at 1920,
    // so the entry that repeats angle 0 is checked too.
    int angle = 0;
    for (const Run& run : runs) {
        for (; angle <= run.last_angle; ++angle) {
            ASSERT_EQ(WalkStepX[angle], run.x) << "angle " << angle;
            ASSERT_EQ(WalkStepY[angle], run.y) << "angle " << angle;
        }
    }
}

}  // namespace
}  // namespace intro
