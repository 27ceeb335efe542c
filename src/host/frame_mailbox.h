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

    // Machine's thread: `due` is when the frame's sound reaches the speaker.
    void Post(const pc::Frame& frame, Clock::time_point due);
    // Main thread: the newest frame due by `now`, the older due ones passed over (they are
    // late already). With `all`, every queued frame counts as due (a paused show shows where
    // it stopped, not where its sound will be).
    bool TakeDue(Clock::time_point now, pc::Frame& out, bool all = false);
    // When the next queued frame falls due; none while the queue is empty.
    std::optional<Clock::time_point> NextDue();
    // Forgets the queued frames: their sound was left behind too (a skip).
    void Drop();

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
};

}  // namespace host
