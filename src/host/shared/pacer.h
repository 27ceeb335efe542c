// The shared room (src/host/shared): what every host of the show needs, whatever its
// platform: this pacer, the sound's blocks, frame images and their digests, the digests of
// whole shows, and the scaling plan. It includes nothing of the other rooms and no platform
// header, so the web host builds it as it is.
//
// Paces a run and gates what goes out of it. Three words of the host come from here: the
// gate is what lets the show's output through to the user or holds it back; a frame or a
// block of sound goes out when it passes the gate, to the window, the sound device and the
// recorders; sound that goes out is heard, and sound held back is skipped, which only a
// recorder's filter takes in.
//
// A window run keeps virtual time level with the wall clock, and the user can pause it, step
// it a frame at a time and skip to the next effect. While the gate is shut (a skip, or --from
// until its effect) the machine runs unpaced and nothing is shown, heard or recorded; the
// show's own effect marks open it again at the effect's first frame, so what goes out from
// there is what the whole show has there.
//
// A skip shuts the gate at a frame, and picture and sound are cut at that frame's time alike:
// the span from there to the opening is one cut, which files that place things in time take
// out, so that their time runs on without a gap.
//
// The machine's thread calls Mark, FrameGoesOut, Split and WaitForFrame from the machine's
// hooks; any thread may call the user's side (TogglePause, Step, SkipToNextEffect, Stop).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/audio_block.h"
#include "pc/clock.h"

namespace host {

class Pacer {
  public:
    using Clock = std::chrono::steady_clock;

    // `paced`: level with the wall clock (a window run), else as fast as the machine goes.
    // `from`: the effect to start at, as the show marks it ("maze-walk"); empty: the gate is
    // open from power-on.
    explicit Pacer(bool paced, std::string from = {});

    // --- The machine's side ---
    // A span of virtual time the gate was shut, after something had gone out.
    struct Cut {
        pc::Time at = 0;
        pc::Time length = 0;  // 0: none
    };
    // Every effect mark, with the virtual time now: the begin of the effect that the gate
    // waits for opens it. Returns the span cut out of what went out, when this opening ends
    // one (not the wait of --from, before anything went out).
    Cut Mark(std::string_view name, bool begin, pc::Time now);
    // Whether the frame that has come at `frame_time` goes to the window and the recorders:
    // a skip asked for shuts the gate here, at a frame.
    bool FrameGoesOut(pc::Time frame_time);
    bool IsOpen() const;
    // Shut by a skip, after something has gone out (not the wait of --from): the speakers
    // would fall silent for as long as the machine takes to run past what is skipped.
    bool Skipping() const;
    // Hands `block` to `take` in order, in parts, each heard or not: a part is heard when it
    // sounds while the gate is open. A part's time is the block's, or the moment the gate
    // shut or opened where it begins.
    void Split(const AudioBlock& block,
               const std::function<void(const AudioBlock& part, bool heard)>& take) const;
    // For a frame that has gone out: returns when it is due on the wall clock, after a pause
    // when it is paused (one step lets one frame on); at once when unpaced, shut or stopped.
    void WaitForFrame(pc::Time frame_time);
    // WaitForFrame for a host whose thread must not block (a web page's, which runs between
    // the page's events): how long WaitForFrame would wait now, for the host to wait in its
    // own way and then ask again; nothing while paused with no step to let the frame on.
    std::optional<Clock::duration> UntilDue(pc::Time frame_time);
    // Wall time spent waiting for a key does not count against the show.
    void Discount(Clock::duration wait);
    // For a frame that has gone out, before WaitForFrame: holds the show while `waiting` says
    // so, for at most `most`, and the time held does not count against the show either. A
    // pause, a skip or the run's end lets it go at once.
    void HoldWhile(const std::function<bool()>& waiting, Clock::duration most);

    // --- The user's side ---
    void TogglePause();
    bool Paused() const;
    // While paused: lets one more frame out.
    void Step();
    // Shuts the gate at the next frame until the next effect begins; the machine runs there
    // unpaced.
    void SkipToNextEffect();
    // Wakes the machine's thread for good: the run is ending.
    void Stop();

  private:
    // When the frame at `frame_time` is due, seen at `now`, with the lock held: at once after a
    // pause or a skip, or when the run has fallen too far behind.
    Clock::time_point DueLocked(pc::Time frame_time, Clock::time_point now);

    const bool paced_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point start_ = Clock::now();  // when virtual time 0 was due
    // Virtual time from `from` to before `until`.
    struct Span {
        pc::Time from = 0;
        pc::Time until = pc::kNever;  // still shut
    };

    bool open_ = true;
    bool skip_asked_ = false;  // the gate shuts at the next frame
    bool went_out_ = false;    // a frame has gone out
    std::string waiting_for_;  // the effect that opens the gate; empty: the next to begin
    // Every span the gate has been shut, in order. A block may arrive a little after the time
    // it sounds at, so even the parts of a short cut are found after the gate has opened again.
    std::vector<Span> shut_;
    bool rebase_ = false;  // the next frame is due at once: after a pause or a skip
    bool paused_ = false;
    int steps_ = 0;
    bool stopping_ = false;
};

}  // namespace host
