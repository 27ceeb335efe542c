// Why the host stopped the machine, and when. Any thread may stop it (the main loop at a
// signal or a closed window, the machine's thread at a recorder's failure, the window's at a
// lost display): the first reason is the one kept, and the run ends by it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace host {

enum class StopReason { None, WindowClosed, Signal, Failed, StreamFailed };

class StopState {
  public:
    using Clock = std::chrono::steady_clock;

    struct Stop {
        StopReason reason = StopReason::None;
        int signal = 0;       // with StopReason::Signal
        std::string failure;  // with StopReason::Failed: one sentence for the user
        Clock::time_point time{};
    };

    // Keeps this stop unless one is kept already; true when it was kept.
    bool Set(StopReason reason, int signal = 0, const std::string& failure = {});
    Stop Get() const;
    bool Stopped() const;

  private:
    mutable std::mutex mutex_;
    Stop stop_;
};

}  // namespace host
