// The device's resampler runs at whatever rate the device opened with, adjusted to the
// device's clock.
#include "host/sound/sound_output.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

// The level is smoothed over about this many deliveries (6.6 ms each), so the bursts in which
// the machine runs do not swing the rate.
constexpr double kLevelSmoothing = 1.0 / 32;
constexpr pc::WideTime kMillihertzNanoseconds = pc::WideTime{1000} * pc::kNanosecondsPerSecond;

}  // namespace

void SoundOutput::Open(std::string& notice) {
    device_ = AudioDevice::Open(notice);
    if (device_->Active()) {
        resampler_ = std::make_unique<Resampler>(device_->Rate(), true);
        device_rate_ = device_->Rate();
        ready_.store(true, std::memory_order_release);
    } else {
        device_.reset();
    }
}

void SoundOutput::Play(const AudioBlock& block) {
    if (!ready_.load(std::memory_order_acquire)) return;
    if (block.rate_millihertz == 0) return;
    queued_until_ =
        block.time + static_cast<pc::Time>(static_cast<pc::WideTime>(block.frames) *
                                           kMillihertzNanoseconds / block.rate_millihertz);
    converted_.clear();
    resampler_->Push(block.samples, block.frames, block.rate_millihertz, converted_);
    // The machine runs level with the wall clock, so a full ring means only a hiccup: what
    // does not fit is dropped rather than waited for.
    if (!converted_.empty()) device_->Push(converted_.data(), converted_.size() / 2);
    ControlRate();
}

void SoundOutput::Bridge(const AudioBlock& block) {
    if (!ready_.load(std::memory_order_acquire) || !device_->Started()) return;
    if (device_->Queued() < device_->TargetLevel()) Play(block);
}

void SoundOutput::ControlRate() {
    const double target = static_cast<double>(std::max<size_t>(device_->TargetLevel(), 1));
    // Before playback the ring only fills; its level means nothing yet.
    if (!device_->Started()) {
        level_ = target;
        return;
    }
    level_ += (static_cast<double>(device_->Queued()) - level_) * kLevelSmoothing;
    // Proportional: the full adjustment when the ring is empty or twice its level.
    const double factor = 1.0 - Resampler::kMaxAdjustment * (level_ - target) / target;
    resampler_->Adjust(factor);
    least_factor_ = std::min(least_factor_, std::clamp(factor, 1 - Resampler::kMaxAdjustment, 1.0));
    most_factor_ = std::max(most_factor_, std::clamp(factor, 1.0, 1 + Resampler::kMaxAdjustment));
}

void SoundOutput::Close() {
    if (!device_) return;
    ready_.store(false, std::memory_order_release);
    // The show is over: the ring running dry now is no underrun.
    device_->SetPaused(true);
    underruns_ = device_->Underruns();
    dropped_ = device_->Dropped();
    skipped_ = device_->Skipped();
    device_.reset();
}

void SoundOutput::SetPaused(bool paused) {
    if (device_) device_->SetPaused(paused);
}

void SoundOutput::SetVolume(int percent) {
    if (device_) device_->SetVolume(percent);
}

bool SoundOutput::WaitingToStart() const {
    return ready_.load(std::memory_order_acquire) && !device_->Started() &&
           device_->Queued() >= device_->TargetLevel();
}

std::chrono::nanoseconds SoundOutput::LatencyOf(pc::Time time) const {
    if (!ready_.load(std::memory_order_acquire)) return {};
    // The last sound queued ends at queued_until_, less what the resampler's filter still
    // holds; the card delivers in blocks, so that end lies a little before or after `time`.
    const double seconds = std::chrono::duration<double>(device_->OutputLatency()).count() +
                           resampler_->Delay() / device_rate_ +
                           (static_cast<double>(time) - static_cast<double>(queued_until_)) /
                               pc::kNanosecondsPerSecond;
    return std::chrono::nanoseconds(static_cast<int64_t>(std::max(seconds, 0.0) * 1e9));
}

std::string SoundOutput::DeviceReport() const {
    if (device_rate_ == 0) return {};
    char line[200];
    std::snprintf(line, sizeof line,
                  "sound device: %u Hz, %llu underruns, %llu frames dropped, %llu skipped to "
                  "start in step with the picture, rate adjusted %+.3f %% to %+.3f %%",
                  device_rate_,
                  static_cast<unsigned long long>(device_ ? device_->Underruns() : underruns_),
                  static_cast<unsigned long long>(device_ ? device_->Dropped() : dropped_),
                  static_cast<unsigned long long>(device_ ? device_->Skipped() : skipped_),
                  (least_factor_ - 1) * 100, (most_factor_ - 1) * 100);
    return line;
}

}  // namespace host
