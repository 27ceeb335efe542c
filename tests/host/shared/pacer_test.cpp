// The pacer: the gate that the effect marks open and a skip shuts at a frame, the parts of a
// block of sound heard and cut, and pause, step and skip as the machine's thread sees them.
#include "host/shared/pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

using namespace std::chrono_literals;

// Starts `wait` on a thread of its own: the future is ready once it has come back. Unlike
// std::async's, it does not wait for the thread when it goes, so a wait that never ends fails
// the test (CameBack) instead of hanging the suite; the thread shares what it waits on, and so
// touches nothing the test has freed.
template <typename Wait>
std::future<void> Started(Wait wait) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> came_back = done->get_future();
    std::thread([done, wait = std::move(wait)]() mutable {
        wait();
        done->set_value();
    }).detach();
    return came_back;
}

// A bound far past what any load makes of a wait that should end at once.
bool CameBack(const std::future<void>& wait) {
    return wait.wait_for(30s) == std::future_status::ready;
}

struct Part {
    size_t first, frames;
    pc::Time time;
    bool heard;
    bool operator==(const Part&) const = default;
};

// The parts of a block of `frames` frames at 44.1 kHz from `time`: frame i sounds at
// time + i * 22.676 us.
std::vector<Part> Parts(const Pacer& pacer, size_t frames, pc::Time time) {
    static const int16_t samples[2 * 1000] = {};
    std::vector<Part> parts;
    pacer.Split({samples, frames, 44100000, time}, [&](const AudioBlock& part, bool heard) {
        parts.push_back(
            {static_cast<size_t>(part.samples - samples) / 2, part.frames, part.time, heard});
    });
    return parts;
}

TEST(Pacer, OnlyTheBeginOfTheAwaitedEffectOpensTheGate) {
    Pacer pacer(false, "rotozoom");
    EXPECT_FALSE(pacer.IsOpen());
    pacer.Mark("picture-show", true, 100);
    pacer.Mark("rotozoom", false, 200);  // an end is no beginning
    EXPECT_FALSE(pacer.IsOpen());
    pacer.Mark("rotozoom", true, 300);
    EXPECT_TRUE(pacer.IsOpen());

    // A skip shuts the gate at the next frame, and waits for whichever effect begins next.
    EXPECT_TRUE(pacer.FrameGoesOut(310));
    pacer.SkipToNextEffect();
    EXPECT_TRUE(pacer.IsOpen());
    EXPECT_FALSE(pacer.FrameGoesOut(320));
    pacer.Mark("rotozoom", false, 400);
    EXPECT_FALSE(pacer.FrameGoesOut(410));
    pacer.Mark("landscape", true, 500);
    EXPECT_TRUE(pacer.FrameGoesOut(510));

    EXPECT_TRUE(Pacer(false).IsOpen());  // no --from: open from power-on
}

TEST(Pacer, SoundIsHeardFromTheFirstFrameAtTheOpening) {
    Pacer pacer(false, "landscape");
    // 100 frames from 0; the gate opens at 1 ms, so frames 0 to 44 fall before it (frame 44
    // sounds at 0.998 ms, frame 45 at 1.020 ms).
    EXPECT_EQ(Parts(pacer, 100, 0), (std::vector<Part>{{0, 100, 0, false}}));
    // Nothing had gone out before: the wait of --from cuts nothing from a recording.
    EXPECT_EQ(pacer.Mark("landscape", true, 1'000'000).length, 0u);
    EXPECT_EQ(Parts(pacer, 100, 0),
              (std::vector<Part>{{0, 45, 0, false}, {45, 55, 1'000'000, true}}));
    // A block wholly before the opening is not heard, one after it wholly.
    EXPECT_EQ(Parts(pacer, 10, 0), (std::vector<Part>{{0, 10, 0, false}}));
    EXPECT_EQ(Parts(pacer, 10, 2'000'000), (std::vector<Part>{{0, 10, 2'000'000, true}}));
}

// Picture and sound are cut at the same moment: the frame where the skip shuts the gate, to
// the opening. A block that arrives after both still has its sound before the cut heard.
TEST(Pacer, ASkipCutsPictureAndSoundFromTheFrameItShutsAtToTheOpening) {
    Pacer pacer(true);
    EXPECT_TRUE(pacer.FrameGoesOut(500'000));
    pacer.SkipToNextEffect();
    // Sound up to the frame where the gate shuts is heard, though it comes after the asking.
    EXPECT_EQ(Parts(pacer, 10, 0), (std::vector<Part>{{0, 10, 0, true}}));
    EXPECT_FALSE(pacer.FrameGoesOut(1'000'000));
    EXPECT_EQ(pacer.Mark("maze-walk", false, 1'200'000).length, 0u);  // an end opens nothing
    const Pacer::Cut cut = pacer.Mark("logo-reveal", true, 1'500'000);
    EXPECT_EQ(cut.at, 1'000'000u);
    EXPECT_EQ(cut.length, 500'000u);
    // Frame 45 is the first at or after 1 ms, 67 the first at or after 1.5 ms (1.519 ms).
    EXPECT_EQ(Parts(pacer, 100, 0),
              (std::vector<Part>{
                  {0, 45, 0, true}, {45, 22, 1'000'000, false}, {67, 33, 1'500'000, true}}));
    EXPECT_EQ(Parts(pacer, 10, 1'600'000), (std::vector<Part>{{0, 10, 1'600'000, true}}));

    // A second skip is a cut of its own.
    pacer.SkipToNextEffect();
    EXPECT_FALSE(pacer.FrameGoesOut(3'000'000));
    EXPECT_EQ(pacer.Mark("picture-show", true, 4'000'000).length, 1'000'000u);
}

TEST(Pacer, PausedTheMachineWaitsAndEachStepLetsOneFrameOn) {
    Pacer pacer(true);
    pacer.WaitForFrame(0);
    pacer.TogglePause();
    EXPECT_TRUE(pacer.Paused());
    auto frame = std::async(std::launch::async, [&] { pacer.WaitForFrame(1); });
    EXPECT_EQ(frame.wait_for(50ms), std::future_status::timeout);
    pacer.Step();
    frame.get();

    frame = std::async(std::launch::async, [&] { pacer.WaitForFrame(2); });
    EXPECT_EQ(frame.wait_for(50ms), std::future_status::timeout);
    pacer.TogglePause();  // resumed: the frame is due at once, not 2 ns after the start
    frame.get();
    EXPECT_FALSE(pacer.Paused());

    // Stopping wakes a paused machine for good.
    pacer.TogglePause();
    frame = std::async(std::launch::async, [&] { pacer.WaitForFrame(3); });
    pacer.Stop();
    frame.get();
    pacer.WaitForFrame(4);
}

// A page cannot block: it asks how long to wait and asks again, and gets the same schedule.
TEST(Pacer, UntilDueTellsWhatWaitForFrameWouldWait) {
    // What is due is counted from the start, however long a busy machine keeps this thread
    // from running in between: the wait and the time gone by since add up to the frame's time.
    const auto made = Pacer::Clock::now();
    const auto since_made = [&] { return Pacer::Clock::now() - made; };
    Pacer pacer(true);
    EXPECT_EQ(pacer.UntilDue(0), Pacer::Clock::duration::zero());
    const auto first = pacer.UntilDue(1'000'000'000);
    ASSERT_TRUE(first);
    EXPECT_GE(*first + since_made(), 1s);
    EXPECT_LE(*first, 1s);
    // Time waited for a key moves the schedule on by as much.
    pacer.Discount(1s);
    EXPECT_GE(*pacer.UntilDue(1'000'000'000) + since_made(), 2s);

    // Paused: nothing is due until a step, which lets one frame on at once.
    pacer.TogglePause();
    EXPECT_EQ(pacer.UntilDue(1'000'000'000), std::nullopt);
    pacer.Step();
    EXPECT_EQ(pacer.UntilDue(1'000'000'000), Pacer::Clock::duration::zero());
    EXPECT_EQ(pacer.UntilDue(1'010'000'000), std::nullopt);
    // A skip and the run's end let frames on unpaced, as an unpaced run does.
    pacer.SkipToNextEffect();
    EXPECT_EQ(pacer.UntilDue(5'000'000'000), Pacer::Clock::duration::zero());
    EXPECT_EQ(Pacer(false).UntilDue(5'000'000'000), Pacer::Clock::duration::zero());
}

// The show waits for a sound device that has not begun to play, and the time held does not
// count against it: the frames after it keep their spacing rather than fall due at once.
TEST(Pacer, AHoldWaitsForTheSoundAndTheTimeHeldDoesNotCount) {
    const auto pacer = std::make_shared<Pacer>(true);
    // The pacer starts its clock after this, at the first frame.
    const auto started = Pacer::Clock::now();
    pacer->WaitForFrame(0);
    std::atomic<int> looks{0};
    std::atomic<bool> playing{false};
    auto hold = std::async(std::launch::async, [&] {
        pacer->HoldWhile(
            [&] {
                ++looks;
                return !playing.load();
            },
            100s);
    });
    // The hold has begun by its second look at the sound: from then on it holds at least as
    // long as the sound is kept from playing, however late a busy machine lets either thread on.
    while (looks.load() < 2 && hold.wait_for(1ms) == std::future_status::timeout) {
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(hold.wait_for(0s), std::future_status::timeout);
    playing = true;
    hold.get();
    // The frame 300 ms in is due 300 ms after the start and the 200 ms held at least: 500 ms
    // after `started`. Had the hold counted, it would be due at 300 ms, which only a call made
    // before 500 ms can tell apart.
    std::string unjudged;
    const auto asked = Pacer::Clock::now();
    pacer->WaitForFrame(300'000'000);
    if (asked - started < 500ms) {
        EXPECT_GE(Pacer::Clock::now() - started, 500ms);
    } else {
        unjudged = "the machine held this thread until " + std::to_string((asked - started) / 1ms) +
                   " ms in, past the frame's time: whether the hold counted not judged";
    }

    // At most as long as it is given, and no time at all when nothing is waited for.
    EXPECT_TRUE(CameBack(Started([pacer] { pacer->HoldWhile([] { return true; }, 20ms); })));
    EXPECT_TRUE(CameBack(Started([pacer] { pacer->HoldWhile([] { return false; }, 100s); })));
    // The run's end lets it go; an unpaced run never holds.
    const std::future<void> stuck =
        Started([pacer] { pacer->HoldWhile([] { return true; }, 100s); });
    pacer->Stop();
    EXPECT_TRUE(CameBack(stuck));
    EXPECT_TRUE(CameBack(Started([] { Pacer(false).HoldWhile([] { return true; }, 100s); })));
    if (!unjudged.empty()) GTEST_SKIP() << unjudged;
}

TEST(Pacer, SkippingAndHeadlessRunsNeverWait) {
    // A thousand seconds in: each returns at once.
    EXPECT_TRUE(CameBack(Started([] {
        Pacer headless(false);
        headless.TogglePause();
        headless.WaitForFrame(1'000'000'000'000);
    })));
    EXPECT_TRUE(CameBack(Started([] {
        Pacer window(true);
        window.TogglePause();
        window.SkipToNextEffect();
        window.WaitForFrame(1'000'000'000'000);
    })));
}

}  // namespace
}  // namespace host
