// The progress line names its figures against the show's own length, reaches 100 % at its
// end, and fits the terminal's width.
#include "host/console/progress_line.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr pc::Time kSecond = pc::kNanosecondsPerSecond;

TEST(ProgressLine, SaysHowFarHowFastAndHowLongLeft) {
    const struct {
        pc::Time virtual_time;
        double wall_seconds;
        const char* line;
    } cases[] = {
        // 48 s of 137.1 in 2 s: 24 times real time, 89.1 s of show left at that speed.
        {48 * kSecond, 2.0,
         "[#######.............] 35 % 0:48 of 2:17 show, 24x real time, ETA 4 s, rotozoom, frame "
         "3363"},
        // Slower than a minute to go: minutes and seconds.
        {10 * kSecond, 10.0,
         "[#...................] 7 % 0:10 of 2:17 show, 1x real time, ETA 2:07, rotozoom, frame "
         "3363"},
        // The end of the show is all of it, never more.
        {138 * kSecond, 4.0,
         "[####################] 100 % 2:18 of 2:17 show, 34x real time, ETA 0 s, rotozoom, "
         "frame 3363"},
        // Before any wall time has passed there is no speed to tell.
        {0, 0.0, "[....................] 0 % 0:00 of 2:17 show, rotozoom, frame 3363"},
    };
    // 3,364 frames handed out: the latest is frame 3363.
    for (const auto& c : cases)
        EXPECT_EQ(ProgressLine::Format(c.virtual_time, 3364, "rotozoom", c.wall_seconds, 200),
                  c.line);
}

// The speed of the last few seconds, when the run gives it, is what the ETA goes by; before
// it knows one, the line gives neither.
TEST(ProgressLine, GoesByTheSpeedItIsGiven) {
    // 48 s of show in 10 s, but 44.6x real time of late: 89.1 s to go take 2 s.
    EXPECT_EQ(ProgressLine::Format(48 * kSecond, 3364, "rotozoom", 10.0, 200, 44.6),
              "[#######.............] 35 % 0:48 of 2:17 show, 45x real time, ETA 2 s, rotozoom, "
              "frame 3363");
    EXPECT_EQ(ProgressLine::Format(48 * kSecond, 3364, "rotozoom", 10.0, 200, -1),
              "[#######.............] 35 % 0:48 of 2:17 show, rotozoom, frame 3363");
}

TEST(ProgressLine, NamesTheLastFrameOfTheShowAndNoneBeforeTheFirst) {
    // The whole show hands out 9,610 frames, numbered 0 to 9609.
    EXPECT_EQ(ProgressLine::Format(138 * kSecond, 9610, "closing screens", 4.0, 200),
              "[####################] 100 % 2:18 of 2:17 show, 34x real time, ETA 0 s, closing "
              "screens, frame 9609");
    EXPECT_EQ(ProgressLine::Format(0, 0, "", 0.0, 200),
              "[....................] 0 % 0:00 of 2:17 show");
}

TEST(ProgressLine, FitsANarrowTerminal) {
    EXPECT_EQ(ProgressLine::Format(48 * kSecond, 3364, "rotozoom", 2.0, 30),
              "[#######.............] 35 % 0");
}

}  // namespace
}  // namespace host
