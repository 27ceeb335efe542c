// The wall clock enters only here, and only to wait: virtual time and what the show computes
// never depend on it.
#include "host/pacer.h"

#include <algorithm>

namespace host {
namespace {

// A run that falls this far behind the wall clock (a slow host, a suspended process) starts
// again from where it is instead of racing to catch up.
constexpr auto kMaxLag = std::chrono::milliseconds(250);
constexpr uint64_t kMillihertzNanoseconds = 1000 * pc::kNanosecondsPerSecond;

}  // namespace

Pacer::Pacer(bool paced, std::string from)
    : paced_(paced), open_(from.empty()), waiting_for_(std::move(from)) {}

void Pacer::Mark(std::string_view name, bool begin, pc::Time now) {
    std::lock_guard lock(mutex_);
    if (open_ || !begin || (!waiting_for_.empty() && name != waiting_for_)) return;
    open_ = true;
    open_since_ = now;
    rebase_ = true;
}

bool Pacer::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

AudioBlock Pacer::HeardPart(const AudioBlock& block) const {
    std::lock_guard lock(mutex_);
    AudioBlock heard = block;
    if (!open_) {
        heard.frames = 0;
    } else if (block.time < open_since_ && block.rate_millihertz != 0) {
        // The first frame at or after the opening: frame i sounds i / rate after the block's.
        const pc::WideTime late = static_cast<pc::WideTime>(open_since_ - block.time);
        const uint64_t skipped = static_cast<uint64_t>(
            (late * block.rate_millihertz + kMillihertzNanoseconds - 1) / kMillihertzNanoseconds);
        const size_t cut = static_cast<size_t>(std::min<uint64_t>(skipped, block.frames));
        heard.samples += 2 * cut;
        heard.card_frame += cut;
        heard.frames -= cut;
        heard.time = open_since_;
    }
    return heard;
}

void Pacer::WaitForFrame(pc::Time frame_time) {
    std::unique_lock lock(mutex_);
    if (!paced_ || !open_ || stopping_) return;
    if (paused_) {
        changed_.wait(lock, [this] { return !paused_ || steps_ > 0 || stopping_ || !open_; });
        if (steps_ > 0) --steps_;
        rebase_ = true;
    }
    const auto now = Clock::now();
    const auto since_start = std::chrono::nanoseconds(frame_time);
    if (rebase_) {
        // This frame has just gone out after a pause or a skip: it is due now.
        rebase_ = false;
        start_ = now - since_start;
        return;
    }
    const auto due = start_ + since_start;
    if (now - due > kMaxLag) {
        start_ += now - due;
        return;
    }
    changed_.wait_until(lock, due, [this] { return stopping_ || paused_ || !open_; });
}

void Pacer::Discount(Clock::duration wait) {
    std::lock_guard lock(mutex_);
    start_ += wait;
}

void Pacer::TogglePause() {
    {
        std::lock_guard lock(mutex_);
        paused_ = !paused_;
        steps_ = 0;
    }
    changed_.notify_all();
}

bool Pacer::Paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Pacer::Step() {
    {
        std::lock_guard lock(mutex_);
        if (paused_) ++steps_;
    }
    changed_.notify_all();
}

void Pacer::SkipToNextEffect() {
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        open_ = false;
        waiting_for_.clear();
    }
    changed_.notify_all();
}

void Pacer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

}  // namespace host
