// Hands keys from the host's input to the BIOS keyboard buffer.
#include "host/console/key_feed.h"

namespace host {

void KeyFeed::Add(uint16_t key) {
    {
        std::lock_guard lock(mutex_);
        if (live_) {
            keyboard_.Push(key);
        } else {
            held_.push_back(key);
        }
    }
    changed_.notify_all();
}

void KeyFeed::EndOfInput() {
    {
        std::lock_guard lock(mutex_);
        input_ended_ = true;
    }
    changed_.notify_all();
}

void KeyFeed::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

bool KeyFeed::WaitForKey() {
    std::unique_lock lock(mutex_);
    waiting_.store(true, std::memory_order_relaxed);
    // A window can always give a key; a terminal only until its input ends.
    changed_.wait(lock, [this] {
        return stopping_ || keyboard_.Available() || !held_.empty() || (input_ended_ && !live_);
    });
    waiting_.store(false, std::memory_order_relaxed);
    if (stopping_ || keyboard_.Available()) return true;
    if (!held_.empty()) {
        keyboard_.Push(held_.front());
        held_.pop_front();
        return true;
    }
    return false;
}

}  // namespace host
