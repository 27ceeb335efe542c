#include "host/window/frame_mailbox.h"

#include <utility>

namespace host {

void FrameMailbox::Post(const pc::Frame& frame, Clock::time_point now, Clock::time_point due) {
    std::lock_guard lock(mutex_);
    // Posted while paused, the frame waits as though posted at the pause: its sound is queued
    // behind sound that has not moved since, and the resume moves every due time on alike.
    if (paused_) due -= now - paused_at_;
    if (queue_.size() == kMostFrames) {
        queue_.pop_front();
        ++passed_;
    }
    // Due times never run backwards: a device whose latency shrank must not make a frame
    // overtake the one before it.
    if (!queue_.empty() && due < queue_.back().due) due = queue_.back().due;
    queue_.push_back({frame, due});
}

bool FrameMailbox::TakeDue(Clock::time_point now, pc::Frame& out) {
    std::lock_guard lock(mutex_);
    // Paused, the frames whose sound was heard before the pause are still shown.
    const Clock::time_point heard = paused_ ? paused_at_ : now;
    size_t due = 0;
    while (due < queue_.size() && queue_[due].due <= heard)
        ++due;
    if (due == 0 && paused_ && steps_ > 0 && !queue_.empty()) {
        --steps_;
        due = 1;
    }
    if (due == 0) return false;
    passed_ += due - 1;
    out = std::move(queue_[due - 1].frame);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(due));
    ++taken_;
    return true;
}

std::optional<FrameMailbox::Clock::time_point> FrameMailbox::NextDue() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    if (!paused_) return queue_.front().due;
    // Paused, a step's frame is due at once; otherwise nothing falls due until the resume.
    if (steps_ > 0 || queue_.front().due <= paused_at_) return paused_at_;
    return std::nullopt;
}

void FrameMailbox::Drop() {
    std::lock_guard lock(mutex_);
    passed_ += queue_.size();
    queue_.clear();
    if (paused_) steps_ = 1;
}

void FrameMailbox::SetPaused(bool paused, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (paused == paused_) return;
    paused_ = paused;
    steps_ = 0;
    if (paused) {
        paused_at_ = now;
        return;
    }
    for (Entry& entry : queue_)
        entry.due += now - paused_at_;
}

void FrameMailbox::Step() {
    std::lock_guard lock(mutex_);
    if (paused_) ++steps_;
}

size_t FrameMailbox::Taken() {
    std::lock_guard lock(mutex_);
    return taken_;
}

size_t FrameMailbox::Passed() {
    std::lock_guard lock(mutex_);
    return passed_;
}

}  // namespace host
