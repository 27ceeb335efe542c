// The window's queue of frames: each shown when due, late ones passed over, a skip's dropped.
#include "host/frame_mailbox.h"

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

TEST(FrameMailbox, ShowsEachFrameWhenDueAndTheNewestOfTheLateOnes) {
    const Clock::time_point t0{};
    FrameMailbox mailbox;
    pc::Frame out;
    EXPECT_FALSE(mailbox.NextDue());
    EXPECT_FALSE(mailbox.TakeDue(t0, out));
    for (uint64_t n = 1; n <= 4; ++n)
        mailbox.Post(Numbered(n), t0 + n * 14ms);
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

TEST(FrameMailbox, PausedTakesTheNewestAtOnceAndASkipDropsTheQueue) {
    const Clock::time_point t0{};
    FrameMailbox mailbox;
    pc::Frame out;
    mailbox.Post(Numbered(1), t0 + 50ms);
    mailbox.Post(Numbered(2), t0 + 64ms);
    ASSERT_TRUE(mailbox.TakeDue(t0, out, true));
    EXPECT_EQ(out.number, 2u);

    mailbox.Post(Numbered(3), t0 + 50ms);
    mailbox.Post(Numbered(4), t0 + 64ms);
    mailbox.Drop();
    EXPECT_FALSE(mailbox.NextDue());
    EXPECT_FALSE(mailbox.TakeDue(t0 + 1s, out, true));
    EXPECT_EQ(out.number, 2u);  // untouched: the frame shown stays
    EXPECT_EQ(mailbox.Passed(), 3u);
}

TEST(FrameMailbox, DueTimesNeverRunBackwardsAndAFullQueueLosesItsOldest) {
    const Clock::time_point t0{};
    FrameMailbox mailbox;
    pc::Frame out;
    // The device's latency fell between two frames: the second waits for the first.
    mailbox.Post(Numbered(1), t0 + 60ms);
    mailbox.Post(Numbered(2), t0 + 40ms);
    EXPECT_FALSE(mailbox.TakeDue(t0 + 50ms, out));
    ASSERT_TRUE(mailbox.TakeDue(t0 + 60ms, out));
    EXPECT_EQ(out.number, 2u);

    for (uint64_t n = 0; n < FrameMailbox::kMostFrames + 2; ++n)
        mailbox.Post(Numbered(100 + n), t0 + 1s + n * 14ms);
    EXPECT_EQ(mailbox.NextDue(), t0 + 1s + 2 * 14ms);
    ASSERT_TRUE(mailbox.TakeDue(t0 + 1s + 2 * 14ms, out));
    EXPECT_EQ(out.number, 102u);
}

}  // namespace
}  // namespace host
