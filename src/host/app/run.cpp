// The run: the machine on its own thread, the host's main loop (window events or a plain
// wait, signals, the watchdog, the progress line) on this one.
#include "host/app/run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/app/recorders.h"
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
#include "host/window/screenshot.h"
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

using Clock = std::chrono::steady_clock;

// How long a stopped machine may take to reach its next port access before we give up on it.
constexpr auto kStopGrace = std::chrono::seconds(3);
constexpr int kLoopMilliseconds = 10;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// A null sink first asks up to 2 s after the open; a device slower than this is taken to have
// started, and what it has not played by then is skipped when it does.
constexpr auto kMostSoundStartWait = std::chrono::seconds(3);

// Messages name the user's paths and pass on libraries' words: shown escaped, on one line.
void Message(const std::string& text) {
    WriteStandard(stderr, "intro: " + Printable(text) + "\n");
}

// How the show's thread came back.
struct Outcome {
    enum class Kind { Running, Exited, Stopped, NoKeys, Fault };
    Kind kind = Kind::Running;
    int code = 0;
    std::string message;
};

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

class Session {
  public:
    explicit Session(const Options& options)
        : options_(options),
          // Standard output carrying data (hash lines, a WAV or CSV stream) leaves the text to
          // stderr.
          console_(DataOnStdout(options) ? stderr : stdout),
          terminal_(console_),
          windowed_(!options.headless),
          pacer_(!options.headless, options.from) {}

    int Run();

  private:
    int Finish();
    void SayWhenNoFrameWasRecorded();
    [[noreturn]] void EndOnLostDisplay(const std::string& reason);
    bool PrepareOutputs();
    void OpenSound();
    bool OpenWindow();
    pc::MachineHooks MakeHooks();
    void OnFrame(const pc::Frame& frame);
    void PostFrame(const pc::Frame& frame);
    void OnAudio(const AudioBlock& block);
    void PlaySilence(pc::Time until);
    void CheckRecorders();
    bool OnKeyWait();
    void Stop(StopReason reason, int signal = 0, const std::string& failure = {});
    void Fail(const std::string& message);
    void MainLoop();
    int EventWaitMilliseconds();
    void Screenshot(bool as_shown);
    void OnHostCommand(HostCommand command);
    int ExitCode();

    const Options& options_;
    std::FILE* console_;
    Terminal terminal_;
    ProgressLine progress_;
    Timeline timeline_;
    Recorders recorders_;
    SoundOutput sound_;
    SilentCard silent_card_;
    // Set once the window is open, on the main thread; the machine's thread goes by windowed_.
    std::unique_ptr<Window> window_;
    const bool windowed_;
    FrameMailbox mailbox_;
    int volume_ = options_.volume;
    bool muted_ = false;
    Pacer pacer_;
    std::unique_ptr<pc::Machine> machine_;
    std::unique_ptr<KeyFeed> keys_;
    pc::Frame snapshot_;
    FrameImage shown_;

    StopState stop_;
    Clock::time_point started_;  // when the main loop began

    std::mutex outcome_mutex_;
    std::condition_variable outcome_changed_;
    Outcome outcome_;
    std::atomic<uint64_t> frames_{0};
    // The first frame that went out past the gate; none yet while it is UINT64_MAX.
    std::atomic<uint64_t> first_out_{UINT64_MAX};
    std::thread show_;
};

bool Session::PrepareOutputs() {
    std::string error;
    recorders_ = MakeRecorders(options_, error, [this](const std::string& text) {
        // On a line of its own, after what the show printed or the progress line.
        progress_.Clear();
        terminal_.EndLine();
        Message(text);
    });
    if (!error.empty() || (windowed_ && !Window::DisplayNamed(error))) {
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
    if (!window->Open({options_.scale, options_.fullscreen, options_.scaling, options_.renderer},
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
    hooks.console_out = [this](std::string_view text) {
        progress_.Clear();
        terminal_.WriteConsole(text);
    };
    hooks.console_err = [this](std::string_view text) {
        progress_.Clear();
        WriteStandard(stderr, text);
    };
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
    frames_.store(frame.number + 1, std::memory_order_relaxed);
    if (!machine_->gus()) PlaySilence(frame.time);
    // Shut while skipping to an effect: the frame is neither shown nor recorded.
    if (!pacer_.FrameGoesOut(frame.time)) return;
    if (first_out_.load(std::memory_order_relaxed) == UINT64_MAX)
        first_out_.store(frame.number, std::memory_order_relaxed);
    recorders_.TakeFrame(frame);
    CheckRecorders();
    if (windowed_) PostFrame(frame);
    pacer_.HoldWhile([this] { return sound_.WaitingToStart(); }, kMostSoundStartWait);
    pacer_.WaitForFrame(frame.time);
}

// The frame is due when its sound is heard, so the window shows it with its sound rather than
// ahead of it.
void Session::PostFrame(const pc::Frame& frame) {
    const auto now = Clock::now();
    mailbox_.Post(frame, now, now + sound_.LatencyOf(frame.time));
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
        }
    });
    CheckRecorders();
}

// The first recorder that fails stops the run with its reason.
void Session::CheckRecorders() {
    if (std::string failure = recorders_.Failure(); !failure.empty()) Fail(failure);
}

bool Session::OnKeyWait() {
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

void Session::Stop(StopReason reason, int signal, const std::string& failure) {
    if (!stop_.Set(reason, signal, failure)) return;
    machine_->RequestStop();
    keys_->Stop();
    pacer_.Stop();
}

void Session::Fail(const std::string& message) {
    Stop(StopReason::Failed, 0, message);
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

void Session::MainLoop() {
    const auto start = Clock::now();
    started_ = start;
    auto last_progress = start;
    Watchdog watchdog(Watchdog::CpuTimeOf(show_));
    pc::Frame frame;
    const Window::Input input{
        [this](uint16_t key) { keys_->Add(key); },
        [this](HostCommand command) { OnHostCommand(command); },
    };

    for (;;) {
        {
            std::unique_lock lock(outcome_mutex_);
            if (outcome_.kind != Outcome::Kind::Running) break;
            if (!window_) {
                outcome_changed_.wait_for(lock, std::chrono::milliseconds(kLoopMilliseconds));
                if (outcome_.kind != Outcome::Kind::Running) break;
            }
        }
        if (window_) {
            window_->HandleEvents(input, EventWaitMilliseconds());
            if (mailbox_.TakeDue(Clock::now(), frame)) {
                DrawFrame(frame, shown_);
                window_->Show(shown_);
            }
        }
        if (const int signal = PendingStopSignal()) Stop(StopReason::Signal, signal);
        // Text or data the user asked for cannot reach them: no use going on.
        if (FirstStreamFailure().stream) Stop(StopReason::StreamFailed);

        const auto now = Clock::now();
        const pc::Time virtual_now = machine_->PublishedNow();
        // Waiting for a key or paused, the show stands still on purpose.
        if (watchdog.Hung(virtual_now, keys_->Waiting() || pacer_.Paused())) {
            Fail("the show has hung: virtual time stood still for 5 seconds");
        }
        if (const StopState::Stop stop = stop_.Get();
            stop.reason != StopReason::None && now - stop.time > kStopGrace) {
            // The show is spinning without touching a port, so it cannot see the stop.
            progress_.Clear();
            Message(stop.failure.empty() ? "the show does not stop; ending it" : stop.failure);
            FlushStandard(stdout);
            Terminal::RestoreSettings();
            _exit(stop.reason == StopReason::Signal ? kExitSignalBase + stop.signal : kExitFailure);
        }
        // Not while the show waits for a key: the line would cover its question.
        if (!windowed_ && !keys_->Waiting() && now - last_progress >= kProgressInterval) {
            last_progress = now;
            if (progress_.Enabled()) terminal_.EndLine();
            progress_.Update(virtual_now, frames_.load(std::memory_order_relaxed),
                             timeline_.Current(),
                             std::chrono::duration<double>(now - start).count());
        }
    }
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
    if (machine_) {
        Fail(reason);
        std::unique_lock lock(outcome_mutex_);
        if (!outcome_changed_.wait_for(
                lock, kStopGrace, [this] { return outcome_.kind != Outcome::Kind::Running; })) {
            Message(reason + "; the show does not stop, ending it");
            Terminal::RestoreSettings();
            _exit(kExitFailure);
        }
    } else {
        stop_.Set(StopReason::Failed, 0, reason);
    }
    const int code = Finish();
    std::fflush(nullptr);
    _exit(code);
}

int Session::Run() {
    if (!PrepareOutputs()) return kExitFailure;
    InstallStopSignals();

    pc::MachineConfig config;
    config.gus_card = options_.gus_card;
    config.gus_port = options_.gus_port;
    config.time_of_day = options_.seed ? *options_.seed : RealTimeOfDay();
    machine_ = std::make_unique<pc::Machine>(config, MakeHooks());
    if (pc::Gus* card = machine_->gus(); card && recorders_.KeepsVoices())
        card->KeepVoiceOutput(true);
    machine_->keyboard().Type(options_.keys.c_str());
    keys_ = std::make_unique<KeyFeed>(machine_->keyboard(), windowed_);
    terminal_.StartReading([this](uint16_t key) { keys_->Add(key); },
                           [this] { keys_->EndOfInput(); });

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
        OpenSound();
        OpenWindow();
    }
    MainLoop();
    return Finish();
}

// After the machine has stopped: the recordings finished, the last lines written.
int Session::Finish() {
    if (show_.joinable()) show_.join();
    terminal_.StopReading();
    terminal_.EndLine();
    sound_.Close();
    recorders_.Finish();
    CheckRecorders();
    // A show that ran to its end leaves its last figures on the terminal: all of it, at the
    // speed of the whole run with every recording finished.
    if (!windowed_ && outcome_.kind == Outcome::Kind::Exited && !stop_.Stopped()) {
        progress_.Update(machine_->PublishedNow(), frames_.load(std::memory_order_relaxed),
                         timeline_.Current(),
                         std::chrono::duration<double>(Clock::now() - started_).count());
        progress_.Keep();
    }
    if (options_.verbose && window_) {
        Message(window_->Report());
        Message("window: " + std::to_string(mailbox_.Taken()) + " frames taken with their sound, " +
                std::to_string(mailbox_.Passed()) + " passed over late or dropped by a skip");
        if (const std::string report = sound_.DeviceReport(); !report.empty()) Message(report);
    }
    progress_.Clear();
    FlushStandard(stdout);
    if (options_.timeline)
        WriteStandard(WavOnStdout(options_) || PositionsOnStdout(options_) ? stderr : stdout,
                      timeline_.Lines());
    FlushStandard(stdout);
    SayWhenNoFrameWasRecorded();
    return ExitCode();
}

// A whole show whose --frames missed every frame that went out: the user should know why
// there is nothing.
void Session::SayWhenNoFrameWasRecorded() {
    const bool recording_frames = options_.hash || !options_.png_dir.empty() ||
                                  !options_.record_path.empty() ||
                                  !options_.contact_sheet_path.empty();
    if (!recording_frames || stop_.Stopped() || outcome_.kind != Outcome::Kind::Exited) {
        return;
    }
    const uint64_t shown = frames_.load(std::memory_order_relaxed);
    const uint64_t first_out = first_out_.load(std::memory_order_relaxed);
    const FrameRange& frames = options_.frames;
    if (shown > 0 && frames.first >= shown) {
        Message("--frames starts at frame " + std::to_string(frames.first) +
                ", past the show's last frame, " + std::to_string(shown - 1) +
                ": no frame was recorded");
    } else if (first_out != UINT64_MAX && frames.last < first_out) {
        Message("--frames ends at frame " + std::to_string(frames.last) + ", before " +
                options_.from + "'s first frame, " + std::to_string(first_out) +
                ": no frame was recorded");
    }
}

}  // namespace

int Run(const Options& options) {
    return Session(options).Run();
}

}  // namespace host
