// One run's session: the machine on its own thread, and on this one the host's side of it.
// Its parts are apart by what they look after: the wiring of the run and its main loop
// (run.cpp), the window's events and keys (run_window.cpp), the console, the keys that wait
// for the show and the progress line (run_console.cpp), and stopping and the exit code
// (run_stop.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/app/display_watch.h"
#include "host/app/options.h"
#include "host/app/recorders.h"
#include "host/app/stop_state.h"
#include "host/app/timeline.h"
#include "host/app/watchdog.h"
#include "host/console/key_feed.h"
#include "host/console/key_typist.h"
#include "host/console/progress_line.h"
#include "host/console/terminal.h"
#include "host/record/silent_card.h"
#include "host/shared/frame_image.h"
#include "host/shared/pacer.h"
#include "host/sound/sound_output.h"
#include "host/window/frame_mailbox.h"
#include "host/window/window.h"
#include "pc/frame.h"
#include "pc/machine.h"

namespace host {

// Messages name the user's paths and pass on libraries' words: shown escaped, on one line.
void Message(const std::string& text);

// How the show's thread came back.
struct Outcome {
    enum class Kind { Running, Exited, Stopped, NoKeys, Fault };
    Kind kind = Kind::Running;
    int code = 0;
    std::string message;
};

class Session {
  public:
    using Clock = std::chrono::steady_clock;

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
    // How long a stopped machine may take to reach its next port access before we give up on
    // it.
    static constexpr auto kStopGrace = std::chrono::seconds(3);
    static constexpr int kLoopMilliseconds = 10;
    static constexpr auto kProgressInterval = std::chrono::milliseconds(100);
    // Of the slowest part's own run, before its speed is told.
    static constexpr double kLeastSpeedSeconds = 2.0;
    // A null sink first asks up to 2 s after the open; a device slower than this is taken to
    // have started, and what it has not played by then is skipped when it does.
    static constexpr auto kMostSoundStartWait = std::chrono::seconds(3);

    // The run's wiring and its main loop (run.cpp).
    bool PrepareOutputs();
    void OpenSound();
    bool OpenWindow();
    pc::MachineHooks MakeHooks();
    void OnFrame(const pc::Frame& frame);
    void OnAudio(const AudioBlock& block);
    void PlaySilence(pc::Time until);
    void CheckRecorders();
    void MainLoop();
    bool ShowEnded();
    int Finish();
    void SayWhatWasWritten();

    // The window (run_window.cpp).
    void PostFrame(const pc::Frame& frame);
    void OnHostCommand(HostCommand command);
    void Screenshot(bool as_shown);
    int EventWaitMilliseconds();
    void PumpWindow();
    void ShowTaken();

    // The console (run_console.cpp).
    void WriteConsole(std::string_view text, bool error);
    void SayAside(const std::string& text);
    bool OnKeyWait();
    void UpdateProgress();
    void DrawProgress(Clock::time_point now, bool whole_run = false);

    // Stopping, and the exit code (run_stop.cpp).
    void Stop(StopReason reason, int signal = 0, const std::string& failure = {});
    void Fail(const std::string& message);
    void PollStops(Watchdog& watchdog);
    [[noreturn]] void GiveUp(const std::string& message, int code);
    [[noreturn]] void EndOnLostDisplay(const std::string& reason);
    [[noreturn]] void EndStuckInDisplay();
    [[noreturn]] void EndFromHere(StopReason reason, int signal, const std::string& failure);
    int ExitCode();
    std::string WhyNoFrameWasRecorded() const;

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
    bool study_overlay_ = false;  // F3
    StudyLines study_lines_;      // the overlay's, for the frame taken last
    Pacer pacer_;
    std::unique_ptr<pc::Machine> machine_;
    std::unique_ptr<KeyFeed> keys_;
    std::optional<KeyTypist> typist_;  // --type-interval: --keys typed as the show goes on
    pc::Frame snapshot_;               // the machine's thread's, at a wait for a key
    pc::Frame taken_;                  // the main thread's, taken from the mailbox
    FrameImage shown_;

    StopState stop_;
    Clock::time_point started_;  // when the main loop began
    Clock::time_point last_progress_;
    // When the slowest part of the run first moved, and where to.
    struct ProgressMark {
        Clock::time_point when;
        pc::Time reached;
    };
    std::optional<ProgressMark> moved_;

    std::mutex outcome_mutex_;
    std::condition_variable outcome_changed_;
    Outcome outcome_;
    std::atomic<uint64_t> frames_{0};
    std::atomic<uint64_t> recorded_{0};  // frames that went out within --frames
    // The first frame that went out (shared/pacer.h says what that is); none yet while it is
    // UINT64_MAX.
    std::atomic<uint64_t> first_out_{UINT64_MAX};
    std::thread show_;
    // Window runs: the main thread's display calls, watched for one that never returns.
    std::optional<DisplayWatch> display_watch_;
    std::atomic<bool> display_stuck_{false};
    std::atomic<int> finished_code_{-1};  // the exit code, once Finish has run
};

}  // namespace host
