/*
 * One mutex guards a queue ordered by due time and its two counters. When the queue is full, the
 * poster discards the front frame instead of waiting for the viewer. A frame leaves as either
 * taken or passed over, so both counts plus the queue's size equal the frames posted.
 */
#include "host/frame_mailbox.h"

#include <utility>

namespace host {

void FrameMailbox::Post(const pc::Frame& frame, Clock::time_point due) {
    std::lock_guard lock(mutex_);
    if (queue_.size() == kMostFrames) {
        queue_.pop_front();
        ++passed_;
    }
    // Due times never run backwards: a device whose latency shrank must not make a frame
    // overtake the one before it.
    if (!queue_.empty() && due < queue_.back().due) due = queue_.back().due;
    queue_.push_back({frame, due});
}

bool FrameMailbox::TakeDue(Clock::time_point now, pc::Frame& out, bool all) {
    std::lock_guard lock(mutex_);
    size_t due = 0;
    while (due < queue_.size() && (all || queue_[due].due <= now))
        ++due;
    if (due == 0) return false;
    // With three frames due, two count as passed and the third goes out; the return above keeps
    // due - 1 from wrapping.
    passed_ += due - 1;
    out = std::move(queue_[due - 1].frame);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(due));
    ++taken_;
    return true;
}

std::optional<FrameMailbox::Clock::time_point> FrameMailbox::NextDue() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    return queue_.front().due;
}

void FrameMailbox::Drop() {
    std::lock_guard lock(mutex_);
    passed_ += queue_.size();
    queue_.clear();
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
