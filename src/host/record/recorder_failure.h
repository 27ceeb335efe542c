// The first failure of a recorder that works on several threads: any of them may fail, the
// first reason is the one the user is told, and the machine's thread asks for it at every
// frame without waiting on the workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <string>

namespace host {

class RecorderFailure {
  public:
    // Keeps `text` unless a failure is kept already.
    void Set(const std::string& text) {
        std::lock_guard lock(mutex_);
        if (!failed_.load(std::memory_order_relaxed)) {
            text_ = text;
            failed_.store(true, std::memory_order_release);
        }
    }
    // The same from a worker, and wakes whoever waits on `wake` under the recorder's `mutex`
    // with a failure among the things it waits for: a waiter that checked under the lock
    // before the failure is asleep by the time the lock is had, so the wake-up reaches it.
    void Set(const std::string& text, std::mutex& mutex,
             std::initializer_list<std::condition_variable*> wake) {
        Set(text);
        { std::lock_guard lock(mutex); }
        for (std::condition_variable* waiters : wake)
            waiters->notify_all();
    }
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // Empty while all is well.
    std::string Text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    mutable std::mutex mutex_;
    std::string text_;
    std::atomic<bool> failed_{false};
};

}  // namespace host
