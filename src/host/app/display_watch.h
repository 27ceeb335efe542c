// A main thread stuck in the display cannot see a stop signal: an X call that never returns (a
// server that another client has grabbed, a window manager that never answers SDL) would keep
// the run going after SIGINT, SIGTERM or SIGHUP. A thread of its own watches for that. The
// main thread marks each display call it makes; when a stop signal has been waiting for
// kStuckFor while the main thread is inside one and the same call, the watch ends the run from
// its own thread, and the main thread, should the call ever return, goes no further.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

class DisplayWatch {
  public:
    // The main loop sees a signal within a frame or two, 30 ms at most on a busy machine; one
    // left waiting ten times that is not going to be seen.
    static constexpr std::chrono::milliseconds kStuckFor{300};

    // `pending_signal`: the stop signal waiting, or 0. `end_run`: ends the run on the watch's
    // thread and does not return.
    DisplayWatch(std::function<int()> pending_signal, std::function<void()> end_run);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // The main thread inside a display call, for the scope's life.
    class Call {
      public:
        explicit Call(DisplayWatch& watch);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

      private:
        DisplayWatch& watch_;
    };

  private:
    enum : uint64_t { kInside = 1, kTakenOver = 2 };
    void Watch();

    std::function<int()> pending_signal_;
    std::function<void()> end_run_;
    // The count of calls made, times four, plus kInside while in one and kTakenOver once the
    // watch has taken the run over: one word, so that a call that ends and the watch that
    // takes over cannot both win.
    std::atomic<uint64_t> state_{0};
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace host
