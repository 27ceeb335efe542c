// The window's queue of frames: each shown when due, late ones passed over, a skip's dropped.
#include "host/window/frame_mailbox.h"

#include <gtest/gtest.h>

#include <chrono>

namespace host {
namespace {

using namespace std::chrono_literals;
using Clock = FrameMailbox::Clock;

pc::Frame Numbered(uint64_t number) {
    pc::Frame frame;
    frame.number = number;
    return frame;
}

// Frames 1..4 posted at t0, each due 14 ms after the one before.
void PostFour(FrameMailbox& mailbox, Clock::time_point t0) {
    for (uint64_t n = 1; n <= 4; ++n)
        mailbox.Post(Numbered(n), t0, t0 + n * 14ms);
}

TEST(FrameMailbox, ShowsEachFrameWhenDueAndTheNewestOfTheLateOnes) {
    const Clock::time_point t0{};
    FrameMailbox mailbox;
    pc::Frame out;
    EXPECT_FALSE(mailbox.NextDue());
    EXPECT_FALSE(mailbox.TakeDue(t0, out));
    PostFour(mailbox, t0);
    EXPECT_EQ(mailbox.NextDue(), t0 + 14ms);

    struct Case {
        Clock::duration now;
        bool taken;
        uint64_t shown;  // when taken
    };
    const Case cases[] = {
        {13ms, false, 0},  // nothing due yet: the frame shown stays
        {14ms, true, 1},   // due to the tick
        {20ms, false, 0},  // frame 2 not yet
        {45ms, true, 3},   // late by one: frame 2 passed over for 3
        {55ms, false, 0}, {56ms, true, 4}, {99ms, false, 0},  // empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.count());
        out.number = 0;
        EXPECT_EQ(mailbox.TakeDue(t0 + c.now, out), c.taken);
        if (c.taken) {
            EXPECT_EQ(out.number, c.shown);
        }
    }
    EXPECT_EQ(mailbox.Taken(), 3u);
    EXPECT_EQ(mailbox.Passed(), 1u);
    EXPECT_FALSE(mailbox.NextDue());
}

TEST(FrameMailbox, PausedItKeepsTheFrameLastHeardAndResumedItsQueueFallsDueLater) {
    const Clock::time_point t0{};
    FrameMailbox mailbox;
    pc::Frame out;
    PostFour(mailbox, t0);
    // Paused at 30 ms: frame 2's sound was heard, 3 and 4 wait in the device with theirs.
    mailbox.SetPaused(true, t0 + 30ms);
    ASSERT_TRUE(mailbox.TakeDue(t0 + 31ms, out));
    EXPECT_EQ(out.number, 2u);
    EXPECT_FALSE(mailbox.TakeDue(t0 + 10s, out));
    EXPECT_FALSE(mailbox.NextDue());  // the window waits for events, not for a frame

    // Resumed after 10 s: frame 3 is due 12 ms on, as it was when the pause began.
    mailbox.SetPaused(false, t0 + 10s + 30ms);
    EXPECT_EQ(mailbox.NextDue(), t0 + 10s + 42ms);
    EXPECT_FALSE(mailbox.TakeDue(t0 + 10s + 41ms, out));
    ASSERT_TRUE(mailbox.TakeDue(t0 + 10s + 42ms, out));
    EXPECT_EQ(out.number, 3u);
    EXPECT_EQ(mailbox.Passed(), 1u);
}

TEST(FrameMailbox, AStepShowsOneFrameOnAndTheFramesPostedPausedKeepTheirPlace) {
    const Clock::time_point t0{};
    FrameMailbox mailbox;
    pc::Frame out;
    PostFour(mailbox, t0);
    ASSERT_TRUE(mailbox.TakeDue(t0 + 14ms, out));
    mailbox.SetPaused(true, t0 + 20ms);
    mailbox.Step();  // frame 2 is shown at once, ahead of its sound
    EXPECT_EQ(mailbox.NextDue(), t0 + 20ms);
    ASSERT_TRUE(mailbox.TakeDue(t0 + 1s, out));
    EXPECT_EQ(out.number, 2u);
    EXPECT_FALSE(mailbox.TakeDue(t0 + 1s, out));

    // The machine's stepped frame 5 comes a second into the pause, its sound queued after
    // frame 4's: at the resume it is as far off as it was then.
    mailbox.Post(Numbered(5), t0 + 1s, t0 + 1s + 50ms);
    mailbox.Step();
    ASSERT_TRUE(mailbox.TakeDue(t0 + 2s, out));
    EXPECT_EQ(out.number, 3u);
    mailbox.SetPaused(false, t0 + 3s);
    mailbox.Step();                                // not paused: nothing to step
    EXPECT_EQ(mailbox.NextDue(), t0 + 3s + 36ms);  // frame 4, 56 ms less the 20 ms heard
    ASSERT_TRUE(mailbox.TakeDue(t0 + 3s + 36ms, out));
    EXPECT_EQ(out.number, 4u);
    EXPECT_FALSE(mailbox.TakeDue(t0 + 3s + 49ms, out));
    ASSERT_TRUE(mailbox.TakeDue(t0 + 3s + 50ms, out));
    EXPECT_EQ(out.number, 5u);
    EXPECT_EQ(mailbox.Passed(), 0u);
}

TEST(FrameMailbox, ASkipDropsTheQueueAndPausedShowsTheFrameItLedTo) {
    const Clock::time_point t0{};
    FrameMailbox mailbox;
    pc::Frame out;
    PostFour(mailbox, t0);
    mailbox.Drop();
    EXPECT_FALSE(mailbox.NextDue());
    EXPECT_FALSE(mailbox.TakeDue(t0 + 1s, out));
    EXPECT_EQ(mailbox.Passed(), 4u);

    PostFour(mailbox, t0 + 1s);
    mailbox.SetPaused(true, t0 + 1s);
    mailbox.Drop();
    mailbox.Post(Numbered(9), t0 + 2s, t0 + 2s + 60ms);
    mailbox.Post(Numbered(10), t0 + 2s, t0 + 2s + 74ms);
    ASSERT_TRUE(mailbox.TakeDue(t0 + 2s, out));
    EXPECT_EQ(out.number, 9u);
    EXPECT_FALSE(mailbox.TakeDue(t0 + 3s, out));
}

TEST(FrameMailbox, DueTimesNeverRunBackwardsAndAFullQueueLosesItsOldest) {
    const Clock::time_point t0{};
    FrameMailbox mailbox;
    pc::Frame out;
    // The device's latency fell between two frames: the second waits for the first.
    mailbox.Post(Numbered(1), t0, t0 + 60ms);
    mailbox.Post(Numbered(2), t0, t0 + 40ms);
    EXPECT_FALSE(mailbox.TakeDue(t0 + 50ms, out));
    ASSERT_TRUE(mailbox.TakeDue(t0 + 60ms, out));
    EXPECT_EQ(out.number, 2u);

    for (uint64_t n = 0; n < FrameMailbox::kMostFrames + 2; ++n)
        mailbox.Post(Numbered(100 + n), t0, t0 + 1s + n * 14ms);
    EXPECT_EQ(mailbox.NextDue(), t0 + 1s + 2 * 14ms);
    ASSERT_TRUE(mailbox.TakeDue(t0 + 1s + 2 * 14ms, out));
    EXPECT_EQ(out.number, 102u);
}

}  // namespace
}  // namespace host
