#include "host/app/display_watch.h"

#include <utility>

namespace host {
namespace {

// Often enough that a stuck display adds little to kStuckFor; the thread costs nothing else.
constexpr std::chrono::milliseconds kLook{20};

}  // namespace

DisplayWatch::DisplayWatch(std::function<int()> pending_signal, std::function<void()> end_run)
    : pending_signal_(std::move(pending_signal)), end_run_(std::move(end_run)) {
    thread_ = std::thread([this] { Watch(); });
}

DisplayWatch::~DisplayWatch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopping_.notify_all();
    thread_.join();
}

DisplayWatch::Call::Call(DisplayWatch& watch) : watch_(watch) {
    watch_.state_.fetch_add(4 + kInside);
}

DisplayWatch::Call::~Call() {
    uint64_t state = watch_.state_.load();
    while (!(state & kTakenOver) && !watch_.state_.compare_exchange_weak(state, state - kInside)) {
    }
    if (!(state & kTakenOver)) return;
    // The run is being ended on the watch's thread, which exits the process.
    while (true)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void DisplayWatch::Watch() {
    uint64_t watched = 0;  // the call a signal was first seen in, or 0
    auto since = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_.wait_for(lock, kLook, [this] { return stop_; })) {
        uint64_t state = state_.load();
        if (!(state & kInside) || pending_signal_() == 0) {
            watched = 0;
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (watched != state) {
            watched = state;
            since = now;
            continue;
        }
        if (now - since < kStuckFor) continue;
        if (!state_.compare_exchange_strong(state, state | kTakenOver)) continue;
        lock.unlock();
        end_run_();
        return;
    }
}

}  // namespace host
