// The window's side of the run: the frames it shows with their sound, and the keys of the
// window that steer the run rather than reach the show.
#include <algorithm>
#include <csignal>
#include <optional>

#include "host/app/session.h"
#include "host/window/screenshot.h"

namespace host {

// The frame is due when its sound is heard, so the window shows it with its sound rather than
// ahead of it.
void Session::PostFrame(const pc::Frame& frame) {
    const auto now = Clock::now();
    mailbox_.Post(frame, now, now + sound_.LatencyOf(frame.time));
}

void Session::Screenshot(bool as_shown) {
    // On a line of its own, not after a question the show is still waiting on.
    terminal_.EndLine();
    Message(SaveScreenshot(shown_, options_.screenshot_dir,
                           as_shown ? std::optional(window_->PictureSize()) : std::nullopt));
}

void Session::OnHostCommand(HostCommand command) {
    switch (command) {
        case HostCommand::Quit:
            Stop(StopReason::WindowClosed);
            break;
        case HostCommand::Interrupt:
            Stop(StopReason::Signal, SIGINT);
            break;
        case HostCommand::Fullscreen:
            window_->ToggleFullscreen();
            break;
        case HostCommand::Screenshot:
        case HostCommand::RawScreenshot:
            Screenshot(command == HostCommand::Screenshot);
            break;
        case HostCommand::VolumeDown:
        case HostCommand::VolumeUp:
            volume_ = std::clamp(volume_ + (command == HostCommand::VolumeUp ? 10 : -10), 0, 100);
            muted_ = false;
            break;
        case HostCommand::Mute:
            muted_ = !muted_;
            break;
        case HostCommand::Pause:
            pacer_.TogglePause();
            break;
        case HostCommand::Step:
            // The mailbox shows the next frame it holds; the pacer lets one more out behind
            // it, so the picture stays as far behind the machine as the sound is.
            mailbox_.Step();
            pacer_.Step();
            break;
        case HostCommand::Skip:
            pacer_.SkipToNextEffect();
            // The user has left the effect: its frames still queued are not worth showing.
            mailbox_.Drop();
            break;
        case HostCommand::StudyOverlay:
            study_overlay_ = !study_overlay_;
            // At once, for a paused picture too.
            ShowTaken();
            break;
    }
    // Picture and sound stop together: the device keeps what it has queued for the resume,
    // and the mailbox the frames that go with it.
    mailbox_.SetPaused(pacer_.Paused(), Clock::now());
    sound_.SetPaused(pacer_.Paused());
    sound_.SetVolume(muted_ ? 0 : volume_);
    window_->SetTitle(WindowTitle(pacer_.Paused(), muted_, volume_));
}

// Events are waited for until the next frame falls due, so each frame shows at its time
// rather than at the next 10 ms tick after it.
int Session::EventWaitMilliseconds() {
    const std::optional<Clock::time_point> due = mailbox_.NextDue();
    if (!due) return kLoopMilliseconds;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    // A frame already due leaves only the events waiting to be handled (a timeout of 0).
    return static_cast<int>(std::clamp<decltype(wait)>(wait, 0, kLoopMilliseconds));
}

// The window's events, its keys passed on to the machine or to OnHostCommand, then the frame
// due now, if one is: drawn unless it shows what the window shows already.
void Session::PumpWindow() {
    const Window::Input input{
        [this](uint16_t key) { keys_->Add(key); },
        [this](HostCommand command) { OnHostCommand(command); },
    };
    window_->HandleEvents(input, EventWaitMilliseconds());
    if (mailbox_.TakeDue(Clock::now(), taken_)) {
        DrawFrame(taken_, shown_);
        ShowTaken();
    }
}

// The frame taken last, with F3's lines for it while the overlay is on: only then are they
// made.
void Session::ShowTaken() {
    if (!study_overlay_) {
        window_->Show(shown_);
        return;
    }
    study_lines_ = StudyLinesOf(taken_);
    window_->Show(shown_, &study_lines_);
}

}  // namespace host
