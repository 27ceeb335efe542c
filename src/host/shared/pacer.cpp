// The wall clock enters only here, and only to wait: virtual time and what the show computes
// never depend on it.
#include "host/shared/pacer.h"

#include <algorithm>

namespace host {
namespace {

// A run that falls this far behind the wall clock (a slow host, a suspended process) starts
// again from where it is instead of racing to catch up.
constexpr auto kMaxLag = std::chrono::milliseconds(250);
constexpr uint64_t kMillihertzNanoseconds = 1000 * pc::kNanosecondsPerSecond;

}  // namespace

Pacer::Pacer(bool paced, std::string from)
    : paced_(paced), open_(from.empty()), waiting_for_(std::move(from)) {
    if (!open_) shut_.push_back({});
}

Pacer::Cut Pacer::Mark(std::string_view name, bool begin, pc::Time now) {
    std::lock_guard lock(mutex_);
    if (open_ || !begin || (!waiting_for_.empty() && name != waiting_for_)) return {};
    open_ = true;
    rebase_ = true;
    Span& span = shut_.back();
    span.until = now;
    // The wait of --from comes before anything has gone out: nothing is cut.
    if (!went_out_) return {};
    return {span.from, now - span.from};
}

bool Pacer::FrameGoesOut(pc::Time frame_time) {
    std::lock_guard lock(mutex_);
    if (open_ && skip_asked_) {
        open_ = false;
        skip_asked_ = false;
        waiting_for_.clear();
        shut_.push_back({frame_time});
    }
    went_out_ = went_out_ || open_;
    return open_;
}

bool Pacer::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool Pacer::Skipping() const {
    std::lock_guard lock(mutex_);
    return !open_ && went_out_;
}

void Pacer::Split(const AudioBlock& block,
                  const std::function<void(const AudioBlock& part, bool heard)>& take) const {
    struct Part {
        size_t first, end;
        pc::Time time;
        bool heard;
    };
    std::vector<Part> parts;
    {
        std::lock_guard lock(mutex_);
        // The first frame of the block at or after `time`: frame i sounds i / rate after the
        // block's first.
        const auto first_at = [&block](pc::Time time) -> size_t {
            if (time <= block.time) return 0;
            if (block.rate_millihertz == 0 || time == pc::kNever) return block.frames;
            const pc::WideTime late = static_cast<pc::WideTime>(time - block.time);
            const uint64_t frame =
                static_cast<uint64_t>((late * block.rate_millihertz + kMillihertzNanoseconds - 1) /
                                      kMillihertzNanoseconds);
            return static_cast<size_t>(std::min<uint64_t>(frame, block.frames));
        };
        size_t at = 0;
        pc::Time time = block.time;
        for (const Span& span : shut_) {
            const size_t from = std::max(at, first_at(span.from));
            const size_t until = first_at(span.until);
            if (until <= at) continue;
            if (from > at) parts.push_back({at, from, time, true});
            parts.push_back({from, until, from > at ? span.from : time, false});
            at = until;
            time = span.until;
        }
        if (at < block.frames) parts.push_back({at, block.frames, time, true});
    }
    for (const Part& part : parts) {
        if (part.end == part.first) continue;
        AudioBlock piece = block;
        piece.samples += 2 * part.first;
        piece.card_frame += part.first;
        piece.frames = part.end - part.first;
        piece.time = part.time;
        take(piece, part.heard);
    }
}

Pacer::Clock::time_point Pacer::DueLocked(pc::Time frame_time, Clock::time_point now) {
    const auto since_start = std::chrono::nanoseconds(frame_time);
    if (rebase_) {
        // This frame has just gone out after a pause or a skip: it is due now.
        rebase_ = false;
        start_ = now - since_start;
        return now;
    }
    const auto due = start_ + since_start;
    if (now - due > kMaxLag) {
        start_ += now - due;
        return now;
    }
    return due;
}

void Pacer::WaitForFrame(pc::Time frame_time) {
    std::unique_lock lock(mutex_);
    if (!paced_ || !open_ || skip_asked_ || stopping_) return;
    if (paused_) {
        changed_.wait(lock, [this] { return !paused_ || steps_ > 0 || stopping_ || skip_asked_; });
        if (steps_ > 0) --steps_;
        rebase_ = true;
    }
    const auto now = Clock::now();
    const auto due = DueLocked(frame_time, now);
    if (due <= now) return;
    changed_.wait_until(lock, due, [this] { return stopping_ || paused_ || skip_asked_; });
}

std::optional<Pacer::Clock::duration> Pacer::UntilDue(pc::Time frame_time) {
    std::lock_guard lock(mutex_);
    if (!paced_ || !open_ || skip_asked_ || stopping_) return Clock::duration::zero();
    if (paused_) {
        if (steps_ == 0) return std::nullopt;
        --steps_;
        rebase_ = true;
    }
    const auto now = Clock::now();
    return std::max(DueLocked(frame_time, now) - now, Clock::duration::zero());
}

void Pacer::Discount(Clock::duration wait) {
    std::lock_guard lock(mutex_);
    start_ += wait;
}

void Pacer::HoldWhile(const std::function<bool()>& waiting, Clock::duration most) {
    if (!paced_ || !waiting()) return;
    const auto begin = Clock::now();
    std::unique_lock lock(mutex_);
    const auto let_go = [this] { return stopping_ || paused_ || skip_asked_ || !open_; };
    // What it waits for is another thread's: looked at again every millisecond.
    while (!changed_.wait_for(lock, std::chrono::milliseconds(1), let_go) &&
           Clock::now() - begin < most) {
        lock.unlock();
        const bool still = waiting();
        lock.lock();
        if (!still) break;
    }
    start_ += Clock::now() - begin;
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
        skip_asked_ = true;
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
