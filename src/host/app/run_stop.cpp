// How the run stops and ends: the first reason given stops the machine, and the reason and
// how the show came back make the exit code.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/app/run.h"
#include "host/app/session.h"
#include "host/app/watchdog.h"
#include "host/console/standard_streams.h"
#include "host/console/stop_signals.h"
#include "host/shared/show_digests.h"

namespace host {

void Session::Stop(StopReason reason, int signal, const std::string& failure) {
    if (!stop_.Set(reason, signal, failure)) return;
    machine_->RequestStop();
    keys_->Stop();
    pacer_.Stop();
}

void Session::Fail(const std::string& message) {
    Stop(StopReason::Failed, 0, message);
}

// What may stop the run besides the show and the window: a signal, an output stream that
// failed, a show that hung, and a machine that does not stop when asked.
void Session::PollStops(Watchdog& watchdog) {
    if (const int signal = PendingStopSignal()) Stop(StopReason::Signal, signal);
    // Text or data the user asked for cannot reach them: no use going on.
    if (FirstStreamFailure().stream) Stop(StopReason::StreamFailed);
    // Waiting for a key or paused, the show stands still on purpose.
    if (watchdog.Hung(machine_->PublishedNow(), keys_->Waiting() || pacer_.Paused()))
        Fail("the show has hung: virtual time stood still for 5 seconds");
    if (const StopState::Stop stop = stop_.Get();
        stop.reason != StopReason::None && Clock::now() - stop.time > kStopGrace) {
        // The show is spinning without touching a port, so it cannot see the stop.
        GiveUp(stop.failure.empty() ? "the show does not stop; ending it" : stop.failure,
               stop.reason == StopReason::Signal ? kExitSignalBase + stop.signal : kExitFailure);
    }
}

// Ends the program at once: the machine's thread does not stop, so it cannot be joined and
// nothing is finished. What was written so far reaches the user, and the terminal is left as
// it was found.
void Session::GiveUp(const std::string& message, int code) {
    progress_.Clear();
    Message(message);
    FlushStandard(stdout);
    Terminal::RestoreSettings();
    _exit(code);
}

int Session::ExitCode() {
    // Found at the end too: the last lines (--timeline, the hash lines' flush) may be the
    // ones that fail.
    const StreamFailure stream = FirstStreamFailure();
    const StopState::Stop stop = stop_.Get();
    if (stream.stream && stop.reason != StopReason::Signal) return EndForStreamFailure(stream);
    switch (stop.reason) {
        case StopReason::WindowClosed:
            return 0;
        case StopReason::Signal:
            return kExitSignalBase + stop.signal;
        case StopReason::Failed:
            Message(stop.failure);
            return kExitFailure;
        case StopReason::StreamFailed:
        case StopReason::None:
            break;
    }
    switch (outcome_.kind) {
        case Outcome::Kind::Exited:
            return outcome_.code;
        case Outcome::Kind::NoKeys:
            Message("waiting for a key: give it with --keys");
            return kExitNoKeys;
        case Outcome::Kind::Fault:
            Message(outcome_.message);
            return kExitFailure;
        case Outcome::Kind::Stopped:
        case Outcome::Kind::Running:
            break;
    }
    Message("the machine stopped without being asked to");
    return kExitFailure;
}

// Xlib cannot be called again on this thread, which is the window's: the show is stopped
// from here and the run ends as on any failure, without returning to Xlib.
void Session::EndOnLostDisplay(const std::string& reason) {
    EndFromHere(StopReason::Failed, 0, reason);
}

// On the display watch's thread, while the main thread is stuck in an X call that does not
// return: the run ends by the signal that came, as it would have from the main loop.
void Session::EndStuckInDisplay() {
    display_stuck_ = true;
    // On a line of its own, not after a question the show is still waiting on.
    terminal_.EndLine();
    Message("the display does not answer; ending the run");
    EndFromHere(StopReason::Signal, PendingStopSignal(), {});
}

// Ends the run from a thread that will not go back to the main loop: the show stopped, the
// files finished (unless Finish has run already), the terminal given back, and the exit.
void Session::EndFromHere(StopReason reason, int signal, const std::string& failure) {
    int code = finished_code_;
    if (code < 0) {
        if (machine_) {
            Stop(reason, signal, failure);
            std::unique_lock lock(outcome_mutex_);
            if (!outcome_changed_.wait_for(
                    lock, kStopGrace, [this] { return outcome_.kind != Outcome::Kind::Running; })) {
                GiveUp((failure.empty() ? "the show" : failure + "; the show") +
                           " does not stop, ending it",
                       reason == StopReason::Signal ? kExitSignalBase + signal : kExitFailure);
            }
        } else {
            stop_.Set(reason, signal, failure);
        }
        code = Finish();
    }
    std::fflush(nullptr);
    // _exit runs no destructor and no atexit handler: the terminal is given back here.
    Terminal::RestoreSettings();
    _exit(code);
}

// A run asked for frames (--png, --record, --hash, --contact-sheet) and none of those
// --frames names went out: the sentence that says why, or empty when some did, or when the
// run ended on a failure of its own, which says why itself.
std::string Session::WhyNoFrameWasRecorded() const {
    const bool recording_frames = options_.hash || !options_.png_dir.empty() ||
                                  !options_.record_path.empty() ||
                                  !options_.contact_sheet_path.empty();
    if (!recording_frames || recorded_.load(std::memory_order_relaxed) > 0) return {};
    const uint64_t shown = frames_.load(std::memory_order_relaxed);
    const uint64_t first_out = first_out_.load(std::memory_order_relaxed);
    const FrameRange& frames = options_.frames;
    const std::string none = ": no frame was recorded";
    const StopState::Stop stop = stop_.Get();
    // A failure says why itself; a reader of standard output that went away, nothing.
    if (stop.reason == StopReason::Failed || stop.reason == StopReason::StreamFailed) return {};
    if (stop.reason != StopReason::None)
        return "stopped before frame " + std::to_string(std::max(frames.first, shown)) + none;
    if (outcome_.kind != Outcome::Kind::Exited) return {};
    if (shown > 0 && frames.first >= shown) {
        return "--frames starts at frame " + std::to_string(frames.first) + ", past the show's " +
               Grouped(shown) + " frames (0 to " + std::to_string(shown - 1) + ")" + none;
    }
    if (first_out != UINT64_MAX && frames.last < first_out) {
        return "--frames ends at frame " + std::to_string(frames.last) + ", before " +
               options_.from + "'s first frame, " + std::to_string(first_out) + none;
    }
    return "none of the frames --frames names went out of the show's " + Grouped(shown) +
           " frames" + none;
}

}  // namespace host
