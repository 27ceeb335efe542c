// The walk through the script and what the viewer sees at its end.
#include "intro/effects/maze/maze_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "intro/assets/maze_palette.h"
#include "intro/display/frame_timer.h"
#include "intro/display/text_writer.h"
#include "intro/effects/maze/wall_caster.h"
#include "maze_fixture.h"
#include "support/machine_test.h"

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

// The walk on a machine: the frame timer running as the main sequence leaves it, the tables
// set up, then the whole effect.
class MazeWalkOnMachine : public testing_support::MachineTest {
  protected:
    void SetUp() override {
        InitTextWriter();
        InstallFrameTimer();
        WaitFrame();
        StartFrameTimer();
        FrameCallback = CountFrame;
        PrecomputeMazeTables();
    }

    // The view rows of a frame, 320 x 178.
    static std::vector<uint8_t> ViewOf(const pc::Frame& frame) {
        return {frame.pixels.begin(), frame.pixels.begin() + ViewRows * ViewWidth};
    }
};

TEST_F(MazeWalkOnMachine, FadesInFromTheFirstRecordAndEndsOnTheBlackWall) {
    std::vector<pc::Frame> shown;  // every frame whose view changed
    std::vector<uint8_t> last_view(ViewRows * ViewWidth, 0);
    uint16_t first_steps = 0, first_angle = 0;  // the loop's state at its first wait
    machine.Hooks().frame = [&](const pc::Frame& frame) {
        if (first_steps == 0 && WalkStepsTaken != 0) {
            first_steps = WalkStepsTaken;
            first_angle = ViewAngle;
        }
        std::vector<uint8_t> view = ViewOf(frame);
        if (view != last_view) shown.push_back(frame);
        last_view = std::move(view);
    };
    const uint32_t heap_before = machine.heap().Used();
    RunMazeWalk();

    // The first iteration takes n = 1: record 0, angle 3.
    EXPECT_EQ(first_steps, 1);
    EXPECT_EQ(first_angle, 1923);
    EXPECT_EQ(FrameCallback, &CountFrame);
    EXPECT_EQ(AfterFrameCallback, &NoFrameAction);
    EXPECT_GT(WalkStepsTaken, 1783);
    // The frame block of the walk is given back; the tables' frame and sheet stay.
    EXPECT_EQ(machine.heap().Used(), heap_before);

    // The view comes up out of black.
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(shown.front().dac[128 * 3], 0);
    EXPECT_LT(shown.front().dac[128 * 3], MazePalette[128 * 3] / 4);
    // The last view shown is the black wall.
    const std::vector<uint8_t> last = ViewOf(shown.back());
    EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](uint8_t p) { return p == 0; }));
    // Entry 0 is never uploaded; the fade-in ends with the palette itself.
    for (int entry = 1; entry < 240; ++entry) {
        ASSERT_EQ(shown.back().dac[entry * 3], MazePalette[entry * 3]) << entry;
    }
}

// With one tick per iteration, every fade of the credits, in order: (c, level).
TEST_F(MazeWalkOnMachine, CreditsScheduleAtOneTickPerIteration) {
    struct Fade {
        uint16_t c;
        int level;
        bool operator==(const Fade&) const = default;
    };
    std::vector<Fade> expected;
    std::vector<uint16_t> expected_clears;
    for (int stage = 0; stage < 7; ++stage) {
        const int start = 200 + 100 * stage;
        if (stage % 2 == 0) {
            // Out over 33 ticks, the last one at level 0 again, then the next line.
            for (int f = 1; f <= 32; ++f)
                expected.push_back({static_cast<uint16_t>(start + f), 32 - f});
            expected.push_back({static_cast<uint16_t>(start + 33), 0});
            expected_clears.push_back(static_cast<uint16_t>(start + 33));
        } else {
            // In over 32 ticks; the 33rd only ends the stage.
            for (int f = 1; f <= 32; ++f)
                expected.push_back({static_cast<uint16_t>(start + f), f});
        }
    }

    // The level of a fade shows in the body colour of the font, entry 246; the sentinel
    // (63, 63, 63) is brighter than any level of it.
    auto set_sentinel = [] {
        pc::OutPort(0x3C8, 246);
        for (int i = 0; i < 3; ++i)
            pc::OutPort(0x3C9, 63);
    };
    auto level_of = [&](const std::array<uint8_t, 768>& dac) {
        for (int level = 0; level <= 32; ++level) {
            bool same = true;
            for (int i = 0; i < 3; ++i)
                same = same && dac[246 * 3 + i] == MazePalette[246 * 3 + i] * level / 32;
            if (same) return level;
        }
        return -1;
    };
    std::vector<Fade> fades;
    std::vector<uint16_t> clears;
    CreditsClock clock;
    while (clock.c < 1000) {
        ++clock.c;
        set_sentinel();
        pc::WriteVideo8(ViewRows * ViewWidth, 0x55);  // the band's first pixel, left of the text
        RunCreditsStage(clock, 1);
        if (Dac()[246 * 3] != 63) fades.push_back({clock.c, level_of(Dac())});
        if (pc::ReadVideo8(ViewRows * ViewWidth) == 0) clears.push_back(clock.c);
    }
    EXPECT_EQ(clock.s, 7);
    EXPECT_TRUE(fades == expected);
    EXPECT_EQ(clears, expected_clears);
}

using MazeTablesOnMachine = testing_support::MachineTest;

TEST_F(MazeTablesOnMachine, WithoutMemoryTheProgramEnds) {
    // The common out-of-memory end; a test's handler throws instead of exiting.
    struct OutOfMemory {};
    pc::SetHeapErrorHandler([](uint32_t) { throw OutOfMemory{}; });
    machine.heap().fail_next = true;
    EXPECT_THROW(PrecomputeMazeTables(), OutOfMemory);
}

}  // namespace
}  // namespace intro
