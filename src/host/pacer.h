// Paces a run and gates what goes out of it. A window run keeps virtual time level with the
// wall clock, and the user can pause it, step it a frame at a time and skip to the next
// effect. While the gate is shut (a skip, or --from until its effect) the machine runs
// unpaced and nothing is shown, heard or recorded; the show's own effect marks open it again
// at the effect's first frame, so what goes out from there is what the whole show has there.
//
// The machine's thread calls Mark, IsOpen, HeardPart and WaitForFrame from the machine's
// hooks; any thread may call the user's side (TogglePause, Step, SkipToNextEffect, Stop).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "host/recorder.h"
#include "pc/clock.h"

namespace host {

class Pacer {
  public:
    using Clock = std::chrono::steady_clock;

    // `paced`: level with the wall clock (a window run), else as fast as the machine goes.
    // `from`: the effect to start at, as the show marks it ("maze walk"); empty: the gate is
    // open from power-on.
    explicit Pacer(bool paced, std::string from = {});

    // --- The machine's side ---
    // Every effect mark, with the virtual time now: the begin of the effect that the gate
    // waits for opens it.
    void Mark(std::string_view name, bool begin, pc::Time now);
    // Frames go to the window and the recorders only while it is open.
    bool IsOpen() const;
    // The part of `block` from the moment the gate opened (all of it, or none when shut).
    AudioBlock HeardPart(const AudioBlock& block) const;
    // For a frame that has gone out: returns when it is due on the wall clock, after a pause
    // when it is paused (one step lets one frame on); at once when unpaced, shut or stopped.
    void WaitForFrame(pc::Time frame_time);
    // Wall time spent waiting for a key does not count against the show.
    void Discount(Clock::duration wait);

    // --- The user's side ---
    void TogglePause();
    bool Paused() const;
    // While paused: lets one more frame out.
    void Step();
    // Shuts the gate until the next effect begins; the machine runs there unpaced.
    void SkipToNextEffect();
    // Wakes the machine's thread for good: the run is ending.
    void Stop();

  private:
    const bool paced_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point start_ = Clock::now();  // when virtual time 0 was due
    bool open_ = true;
    std::string waiting_for_;  // the effect that opens the gate; empty: the next to begin
    pc::Time open_since_ = 0;
    bool rebase_ = false;  // the next frame is due at once: after a pause or a skip
    bool paused_ = false;
    int steps_ = 0;
    bool stopping_ = false;
};

}  // namespace host
