// The console's side of the run: the messages of the host, and the waits for a key that the
// show asks for.
#include <algorithm>

#include "host/app/session.h"
#include "host/console/printable.h"
#include "host/console/standard_streams.h"
#include "pc/vga.h"

namespace host {

// Messages name the user's paths and pass on libraries' words: shown escaped, on one line.
void Message(const std::string& text) {
    WriteStandard(stderr, "intro: " + Printable(text) + "\n");
}

// What the show writes to its console, on stdout or stderr.
void Session::WriteConsole(std::string_view text, bool error) {
    progress_.Clear();
    if (error) {
        WriteStandard(stderr, text);
    } else {
        terminal_.WriteConsole(text);
    }
}

// On a line of its own, after what the show printed or the progress line.
void Session::SayAside(const std::string& text) {
    progress_.Clear();
    terminal_.EndLine();
    Message(text);
}

bool Session::OnKeyWait() {
    // The next key is on its way: the show's time goes on, and its frames with it.
    if (typist_ && typist_->Pending()) {
        typist_->TypeDue(machine_->Now(), machine_->keyboard());
        return true;
    }
    if (windowed_) {
        // Virtual time stands still while the show waits, so no frame would show the prompt
        // it has just written: show the screen as it is now.
        machine_->vga().Snapshot(snapshot_);
        PostFrame(snapshot_);
    }
    const auto begin = Clock::now();
    const bool key = keys_->WaitForKey();
    pacer_.Discount(Clock::now() - begin);
    return key;
}

// Headless, about ten times a second; not while the show waits for a key, as the line would
// cover its question.
void Session::UpdateProgress() {
    const auto now = Clock::now();
    if (windowed_ || keys_->Waiting() || now - last_progress_ < kProgressInterval) return;
    last_progress_ = now;
    if (progress_.Enabled()) terminal_.EndLine();
    DrawProgress(now);
}

// How far the run has come is how far its slowest part has: the machine, or an output whose
// encoders work through a queue of its frames, which the machine may be seconds of show ahead
// of. Its speed since it first moved says how long the rest will take: the encoders' queue
// fills at the start, seconds before the first frame is in the file, and counting those would
// make the ETA too long. At the end, the line gives the whole run's speed.
void Session::DrawProgress(Clock::time_point now, bool whole_run) {
    const pc::Time machine = machine_->PublishedNow();
    const pc::Time reached = machine - std::min(recorders_.Behind(), machine);
    if (!moved_ && reached > 0) moved_ = ProgressMark{now, reached};
    double speed = 0;
    if (!whole_run) {
        const double seconds =
            moved_ ? std::chrono::duration<double>(now - moved_->when).count() : 0;
        speed = seconds < kLeastSpeedSeconds ? -1
                                             : static_cast<double>(reached - moved_->reached) /
                                                   pc::kNanosecondsPerSecond / seconds;
    }
    progress_.Update(reached, frames_.load(std::memory_order_relaxed), timeline_.Current(),
                     std::chrono::duration<double>(now - started_).count(), speed);
}

}  // namespace host
