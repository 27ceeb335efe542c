// The run: the machine on its own thread, the host's main loop (window events or a plain
// wait, signals, the watchdog, the progress line) on this one.
#include "host/app/run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/app/last_line.h"
#include "host/app/recorders.h"
#include "host/app/session.h"
#include "host/app/stop_state.h"
#include "host/app/timeline.h"
#include "host/app/watchdog.h"
#include "host/console/key_feed.h"
#include "host/console/printable.h"
#include "host/console/progress_line.h"
#include "host/console/standard_streams.h"
#include "host/console/stop_signals.h"
#include "host/console/terminal.h"
#include "host/record/output_lock.h"
#include "host/record/png_file.h"
#include "host/record/silent_card.h"
#include "host/shared/frame_image.h"
#include "host/shared/pacer.h"
#include "host/shared/time_of_day.h"
#include "host/sound/sound_output.h"
#include "host/window/frame_mailbox.h"
#include "host/window/window.h"
#include "host/window/x11_errors.h"
#include "intro/main/entry.h"
#include "pc/bios.h"
#include "pc/gus.h"
#include "pc/machine.h"
#include "pc/pit.h"
#include "pc/vga.h"

namespace host {
namespace {

Outcome RunShow(pc::Machine& machine) {
    Outcome outcome;
    try {
        machine.Bind();
        outcome.code = intro::RunIntro();
        outcome.kind = Outcome::Kind::Exited;
    } catch (const pc::ProgramExit& exit) {
        outcome.kind = Outcome::Kind::Exited;
        outcome.code = exit.code;
    } catch (const pc::Stopped&) {
        outcome.kind = Outcome::Kind::Stopped;
    } catch (const pc::NoKeysLeft&) {
        outcome.kind = Outcome::Kind::NoKeys;
    } catch (const std::exception& fault) {
        outcome.kind = Outcome::Kind::Fault;
        outcome.message = fault.what();
    }
    return outcome;
}

}  // namespace

// The whole run, in the order it happens: the outputs checked before anything starts, the
// machine built and its keys fed, the show started on its own thread, the window and the
// sound opened meanwhile, the main loop until the show comes back, and the end.
int Session::Run() {
    // While this is the only thread: SDL's audio thread reads what it sets.
    if (windowed_) Window::PrepareProcess();
    // Before anything that may change a file: a stop from here on is the run's to answer, with
    // every file whole or as it was, never the default action's stub.
    InstallStopSignals();
    if (!PrepareOutputs()) return kExitFailure;

    pc::MachineConfig config;
    config.gus_card = options_.gus_card;
    config.gus_port = options_.gus_port;
    config.time_of_day = *options_.seed;
    machine_ = std::make_unique<pc::Machine>(config, MakeHooks());
    if (pc::Gus* card = machine_->gus(); card && recorders_.KeepsVoices())
        card->KeepVoiceOutput(true);
    if (options_.type_interval > 0) {
        typist_.emplace(options_.keys, pc::Time{1'000'000} * options_.type_interval);
    } else {
        machine_->keyboard().Type(options_.keys.c_str());
    }
    keys_ = std::make_unique<KeyFeed>(machine_->keyboard(), windowed_);
    terminal_.StartReading([this](uint16_t key) { keys_->Add(key); },
                           [this] { keys_->EndOfInput(); });
    // Asked while the outputs were prepared: the show stops at its first port access, before
    // its first frame, and no output has replaced what its file held.
    if (const int signal = PendingStopSignal()) Stop(StopReason::Signal, signal);

    show_ = std::thread([this] {
        Outcome outcome = RunShow(*machine_);
        // The card keeps a few milliseconds of samples back; the recording gets them too.
        if (pc::Gus* card = machine_->gus()) {
            card->FlushAudio();
        } else {
            PlaySilence(machine_->Now());
        }
        {
            std::lock_guard lock(outcome_mutex_);
            outcome_ = std::move(outcome);
        }
        outcome_changed_.notify_all();
    });
    if (windowed_) {
        display_watch_.emplace(PendingStopSignal, [this] { EndStuckInDisplay(); });
        OpenSound();
        DisplayWatch::Call call(*display_watch_);
        OpenWindow();
    }
    MainLoop();
    const int code = Finish();
    if (window_) {
        // X's last requests, which a display that stopped answering never takes.
        DisplayWatch::Call call(*display_watch_);
        window_.reset();
    }
    return code;
}

// Whatever can stop the run is tried before the recorders replace any file of the user's.
bool Session::PrepareOutputs() {
    std::string error;
    if (windowed_ && !Window::DisplayNamed(error)) {
        Message(error);
        return false;
    }
    // Made and tried now, as --png's folder is: found at F12 only, a folder that cannot be
    // written would cost the user every screenshot.
    if (windowed_ && !options_.screenshot_dir.empty() &&
        !MakeWritableFolder(options_.screenshot_dir, "screenshots", error)) {
        Message(error);
        return false;
    }
    if (windowed_ && !Window::DisplayAnswers(error)) {
        Message(error);
        return false;
    }
    recorders_ =
        MakeRecorders(options_, error, [this](const std::string& text) { SayAside(text); });
    if (!error.empty()) {
        Message(error);
        return false;
    }
    return true;
}

// On the main thread while the show starts on its own, as the window is: with no device the
// sound libraries take a tenth of a second and more to fail (libpulse, then ALSA), and the
// first question need not wait for them. The notice then keeps apart from that question.
void Session::OpenSound() {
    std::string notice;
    sound_.Open(notice);
    sound_.SetVolume(volume_);
    if (!notice.empty()) terminal_.WriteNotice("intro: " + Printable(notice) + "\n");
}

// On the main thread while the show starts on its own: SDL's video, X11 and OpenGL take a
// tenth of a second and more to set up, and the first question need not wait for them.
bool Session::OpenWindow() {
    auto window = std::make_unique<Window>();
    std::string error, notice;
    // A stop asked for while the window manager keeps the window waiting ends the wait.
    const auto stopping = [this] { return PendingStopSignal() != 0 || stop_.Stopped(); };
    if (!window->Open(
            {options_.scale, options_.fullscreen, options_.scaling, options_.renderer, stopping},
            error, notice)) {
        Fail(error);
        return false;
    }
    if (!notice.empty()) Message(notice);
    InstallX11ErrorHandlers([this](const std::string& reason) { EndOnLostDisplay(reason); });
    window_ = std::move(window);
    return true;
}

pc::MachineHooks Session::MakeHooks() {
    pc::MachineHooks hooks;
    hooks.frame = [this](const pc::Frame& frame) { OnFrame(frame); };
    hooks.picture_wanted = [this](uint64_t number) {
        // The first frames come while the main thread still opens the window: wanted too.
        return windowed_ || recorders_.WantsPicture(number);
    };
    hooks.console_out = [this](std::string_view text) { WriteConsole(text, false); };
    hooks.console_err = [this](std::string_view text) { WriteConsole(text, true); };
    hooks.key_wait = [this] { return OnKeyWait(); };
    hooks.effect = [this](std::string_view name, bool begin, uint64_t frame) {
        timeline_.Mark(name, begin, frame);
        if (const Pacer::Cut cut = pacer_.Mark(name, begin, machine_->Now()); cut.length > 0)
            recorders_.TakeCut(cut.at, cut.length);
        recorders_.TakeEffectMark(name, begin, frame);
    };
    hooks.song_position = [this](const pc::SongPosition& position) {
        recorders_.TakeSongPosition(position);
    };
    hooks.audio = [this](const int16_t* samples, size_t frames, uint32_t rate_millihertz,
                         pc::Time time) {
        OnAudio({samples, frames, rate_millihertz, time, machine_->gus()});
    };
    return hooks;
}

void Session::OnFrame(const pc::Frame& frame) {
    if (typist_) typist_->TypeDue(frame.time, machine_->keyboard());
    frames_.store(frame.number + 1, std::memory_order_relaxed);
    if (!machine_->gus()) PlaySilence(frame.time);
    // Shut while skipping to an effect: the frame is neither shown nor recorded.
    if (!pacer_.FrameGoesOut(frame.time)) return;
    if (first_out_.load(std::memory_order_relaxed) == UINT64_MAX)
        first_out_.store(frame.number, std::memory_order_relaxed);
    if (options_.frames.Contains(frame.number)) recorded_.fetch_add(1, std::memory_order_relaxed);
    recorders_.TakeFrame(frame);
    CheckRecorders();
    if (windowed_) PostFrame(frame);
    pacer_.HoldWhile([this] { return sound_.WaitingToStart(); }, kMostSoundStartWait);
    pacer_.WaitForFrame(frame.time);
}

// Without a card the recorders hear silence up to each frame, so their sound is as long as
// the show.
void Session::PlaySilence(pc::Time until) {
    silent_card_.PlayUntil(until, [this](const AudioBlock& block) { OnAudio(block); });
}

void Session::OnAudio(const AudioBlock& block) {
    pacer_.Split(block, [this](const AudioBlock& part, bool heard) {
        if (heard) {
            recorders_.TakeSamples(part);
            sound_.Play(part);
        } else {
            // Only the mix of skipped sound is taken in: the stems' voices resume from silence.
            AudioBlock skipped = part;
            skipped.card = nullptr;
            recorders_.SkipSamples(skipped);
            if (windowed_ && pacer_.Skipping()) sound_.Bridge(part);
        }
    });
    CheckRecorders();
}

// The first recorder that fails stops the run with its reason.
void Session::CheckRecorders() {
    if (std::string failure = recorders_.Failure(); !failure.empty()) Fail(failure);
}

// Until the show's thread comes back, about every 10 ms: the window's events and frames,
// what may stop the run, and the progress line.
void Session::MainLoop() {
    started_ = Clock::now();
    last_progress_ = started_;
    Watchdog watchdog(Watchdog::CpuTimeOf(show_));
    while (!ShowEnded()) {
        if (window_) {
            DisplayWatch::Call call(*display_watch_);
            PumpWindow();
        }
        PollStops(watchdog);
        UpdateProgress();
    }
}

// With no window to wait on for its events, waits a little for the show's thread instead.
bool Session::ShowEnded() {
    std::unique_lock lock(outcome_mutex_);
    if (!window_ && outcome_.kind == Outcome::Kind::Running)
        outcome_changed_.wait_for(lock, std::chrono::milliseconds(kLoopMilliseconds));
    return outcome_.kind != Outcome::Kind::Running;
}

// After the machine has stopped: the recordings finished, the last lines written.
int Session::Finish() {
    if (show_.joinable()) show_.join();
    terminal_.StopReading();
    terminal_.EndLine();
    sound_.Close();
    recorders_.Finish();
    // Before the recorders' own word on it: the contact sheet's "no frame was shown".
    if (const std::string why = WhyNoFrameWasRecorded(); !why.empty()) {
        if (stop_.Stopped()) {
            Message(why);
        } else {
            Fail(why);
        }
    }
    CheckRecorders();
    // A show that ran to its end leaves its last figures on the terminal: all of it, at the
    // speed of the whole run with every recording finished.
    if (!windowed_ && outcome_.kind == Outcome::Kind::Exited && !stop_.Stopped()) {
        DrawProgress(Clock::now(), true);
        progress_.Keep();
    }
    // A window stuck in the display is the main thread's, which is stuck in it.
    if (options_.verbose && window_ && !display_stuck_) {
        Message(window_->Report());
        Message("window: " + std::to_string(mailbox_.Taken()) + " frames taken with their sound, " +
                std::to_string(mailbox_.Passed()) + " passed over late or dropped by a skip");
        if (const std::string report = sound_.DeviceReport(); !report.empty()) Message(report);
    }
    progress_.Clear();
    FlushStandard(stdout);
    if (options_.timeline)
        WriteStandard(
            WavOnStdout(options_) || PositionsOnStdout(options_) || TraceOnStdout(options_)
                ? stderr
                : stdout,
            timeline_.Lines());
    FlushStandard(stdout);
    // A stop asked for once the show had ended, while its files were being finished: they are
    // whole all the same, and the exit code says that a stop was asked.
    if (const int signal = PendingStopSignal()) stop_.Set(StopReason::Signal, signal);
    const int code = ExitCode();
    SayWhatWasWritten();
    finished_code_ = code;
    return code;
}

// The last lines, after every other: what each output holds, and whether it is whole.
void Session::SayWhatWasWritten() {
    const StopState::Stop stop = stop_.Get();
    // A reader of standard output that went away (intro --hash | head) ends the run without a
    // word, as any tool in a pipe does.
    if (stop.reason == StopReason::StreamFailed || FirstStreamFailure().stream) return;
    RunEnd end = RunEnd::Finished;
    if (stop.reason == StopReason::Failed || outcome_.kind == Outcome::Kind::Fault ||
        outcome_.kind == Outcome::Kind::NoKeys || !recorders_.Failure().empty()) {
        end = RunEnd::Failed;
    } else if (stop.reason != StopReason::None && outcome_.kind != Outcome::Kind::Exited) {
        end = RunEnd::Stopped;
    }
    const uint64_t frames = frames_.load(std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    for (const std::string& line :
         LastLines(end, frames > 0 ? frames - 1 : 0, recorders_.Wrote(), seconds))
        Message(line);
}

int Run(const Options& options) {
    // The time of day is read before the outputs open, so that a recording can say which
    // seed its show had.
    Options chosen = options;
    if (!chosen.seed) chosen.seed = RealTimeOfDay();
    return Session(chosen).Run();
}

}  // namespace host
