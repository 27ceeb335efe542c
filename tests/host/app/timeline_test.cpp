// The --timeline lines from the show's effect marks.
#include "host/app/timeline.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Timeline, OneLinePerEffectWithItsFirstAndLastFrame) {
    Timeline timeline;
    // The mark carries the number of the next frame to come.
    timeline.Mark("MazeWalk", true, 12);
    EXPECT_EQ(timeline.Current(), "MazeWalk");
    timeline.Mark("MazeWalk", false, 1012);
    EXPECT_EQ(timeline.Current(), "");
    timeline.Mark("LogoReveal", true, 1012);
    EXPECT_EQ(timeline.Lines(),
              "MazeWalk              12    1011\n"
              "LogoReveal          1012       -\n");  // still running when the run ended
}

}  // namespace
}  // namespace host
