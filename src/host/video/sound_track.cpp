/*
 * Resampled sound collects in held_, whose first frame is track sample written_, and leaves from
 * its front. Add and Finish append through Place, which works out each position from the run's
 * start and the samples made since. Release hands frames to the sink and moves written_ on.
 */
#include "host/video/sound_track.h"

#include <algorithm>

namespace host {

void SoundTrack::Add(const int16_t* samples, size_t frames, uint32_t rate_millihertz, int64_t at) {
    if (rate_millihertz != rate_) {
        // The card's rate has changed: the resampler ends its run at the old one, and the
        // new run starts at its first sample's own time.
        Finish();
        // Only after Finish, whose tail is still placed by the old run's start and count.
        rate_ = rate_millihertz;
        run_start_ = at;
        run_made_ = 0;
    }
    converted_.clear();
    resampler_.Push(samples, frames, rate_millihertz, converted_);
    Place(converted_);
}

void SoundTrack::Finish() {
    converted_.clear();
    resampler_.Finish(converted_);
    Place(converted_);
}

void SoundTrack::Place(const std::vector<int16_t>& samples) {
    const int64_t count = static_cast<int64_t>(samples.size() / 2);
    const int64_t at = run_start_ + run_made_;
    run_made_ += count;
    const int64_t end = written_ + static_cast<int64_t>(held_.size() / 2);
    // With end 1000, at 990 and count 50, skip is 10 and 40 frames are appended; at 1010, ten
    // silent frames go in first.
    const int64_t skip = std::clamp<int64_t>(end - at, 0, count);
    if (at > end) held_.resize(held_.size() + 2 * static_cast<size_t>(at - end), 0);
    held_.insert(held_.end(), samples.begin() + 2 * skip, samples.end());
}

void SoundTrack::InsertSilence(int64_t at, int64_t count) {
    const int64_t end = written_ + static_cast<int64_t>(held_.size() / 2);
    const int64_t from = std::clamp(at, written_, end);
    held_.insert(held_.begin() + 2 * (from - written_), 2 * static_cast<size_t>(count), 0);
    // Without this the run's next samples would count as overlap and be dropped.
    run_start_ += count;
}

bool SoundTrack::Release(int64_t until, bool pad) {
    const int64_t wanted = until - written_;
    if (wanted <= 0) return true;
    const int64_t ready = std::min<int64_t>(wanted, static_cast<int64_t>(held_.size() / 2));
    if (pad) held_.resize(std::max(held_.size(), 2 * static_cast<size_t>(wanted)), 0);
    const int64_t count = pad ? wanted : ready;
    if (count == 0) return true;
    // On failure held_ and written_ stay as they were.
    if (!sink_(held_.data(), static_cast<size_t>(count))) return false;
    held_.erase(held_.begin(), held_.begin() + 2 * count);
    written_ += count;
    return true;
}

}  // namespace host
