// Frames handed from the machine's thread to the window's, each shown when its sound is heard.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "pc/frame.h"

namespace host {

class FrameMailbox {
  public:
    using Clock = std::chrono::steady_clock;

    // About a fifth of a second at 70 Hz: more than any sound device's latency we keep, so a
    // full queue means the window has fallen behind and the oldest frame is the one to lose.
    static constexpr size_t kMostFrames = 16;

    // Machine's thread: `due` is when the frame's sound reaches the speaker, reckoned at
    // `now` (the sound device's queue stands still while paused, and so does that wait).
    void Post(const pc::Frame& frame, Clock::time_point now, Clock::time_point due);
    // Main thread: the newest frame due by `now`, the older due ones passed over (they are
    // late already). Paused, only a step's frame is taken.
    bool TakeDue(Clock::time_point now, pc::Frame& out);
    // When the next frame is to be taken; none while the queue is empty or paused unstepped.
    std::optional<Clock::time_point> NextDue();
    // Forgets the queued frames: their sound was left behind too (a skip). Paused, the next
    // frame posted (the one the skip led to) is shown.
    void Drop();

    // Paused, the picture stays on the frame whose sound was heard last: the frames queued
    // after it wait with their sound in the device, and on the resume fall due later by the
    // time spent paused.
    void SetPaused(bool paused, Clock::time_point now);
    // While paused: the oldest queued frame (the one after the frame shown) is taken next,
    // at once; its sound waits in the device for the resume like the rest.
    void Step();

    // Frames taken to be shown, and frames passed over or dropped unseen.
    size_t Taken();
    size_t Passed();

  private:
    struct Entry {
        pc::Frame frame;
        Clock::time_point due;
    };
    std::mutex mutex_;
    std::deque<Entry> queue_;
    size_t taken_ = 0, passed_ = 0;
    bool paused_ = false;
    Clock::time_point paused_at_{};
    int steps_ = 0;  // frames to take while paused
};

}  // namespace host
