// The pacer: the gate that the effect marks open, the part of a block of sound heard from the
// opening on, and pause, step and skip as the machine's thread sees them.
#include "host/pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace host {
namespace {

using namespace std::chrono_literals;

TEST(Pacer, OnlyTheBeginOfTheAwaitedEffectOpensTheGate) {
    Pacer pacer(false, "rotozoom");
    EXPECT_FALSE(pacer.IsOpen());
    pacer.Mark("picture show", true, 100);
    pacer.Mark("rotozoom", false, 200);  // an end is no beginning
    EXPECT_FALSE(pacer.IsOpen());
    pacer.Mark("rotozoom", true, 300);
    EXPECT_TRUE(pacer.IsOpen());

    // A skip waits for whichever effect begins next.
    pacer.SkipToNextEffect();
    EXPECT_FALSE(pacer.IsOpen());
    pacer.Mark("rotozoom", false, 400);
    EXPECT_FALSE(pacer.IsOpen());
    pacer.Mark("landscape", true, 500);
    EXPECT_TRUE(pacer.IsOpen());

    EXPECT_TRUE(Pacer(false).IsOpen());  // no --from: open from power-on
}

TEST(Pacer, SoundIsHeardFromTheFirstFrameAtTheOpening) {
    Pacer pacer(false, "landscape");
    const int16_t samples[2 * 100] = {};
    // 100 frames at 44.1 kHz from 0; the gate opens at 1 ms, so frames 0 to 44 fall before
    // it (frame 44 sounds at 0.998 ms, frame 45 at 1.020 ms).
    const AudioBlock block{samples, 100, 44100000, 0};
    EXPECT_EQ(pacer.HeardPart(block).frames, 0u);
    pacer.Mark("landscape", true, 1'000'000);
    const AudioBlock heard = pacer.HeardPart(block);
    EXPECT_EQ(heard.frames, 55u);
    EXPECT_EQ(heard.samples, samples + 2 * 45);
    EXPECT_EQ(heard.time, 1'000'000u);
    // A block wholly before the opening is not heard, one after it wholly.
    EXPECT_EQ(pacer.HeardPart({samples, 10, 44100000, 0}).frames, 0u);
    EXPECT_EQ(pacer.HeardPart({samples, 10, 44100000, 2'000'000}).frames, 10u);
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

TEST(Pacer, SkippingAndHeadlessRunsNeverWait) {
    Pacer headless(false);
    headless.TogglePause();
    headless.WaitForFrame(1'000'000'000'000);  // a thousand seconds in: returns at once

    Pacer window(true);
    window.TogglePause();
    window.SkipToNextEffect();
    window.WaitForFrame(1'000'000'000'000);
}

}  // namespace
}  // namespace host
