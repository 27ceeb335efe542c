// libsoxr at its high-quality (20-bit) setting: a linear-phase, steep low-pass below the lower
// of the two Nyquist rates; one thread and no dither, so a run always gives the same samples.
// The adjustable kind is soxr's variable-rate engine, at the same quality.
#include "host/record/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace host {
namespace {

constexpr int kChannels = 2;
// Output frames over which a new adjustment takes hold: about 20 ms, so it never clicks.
constexpr size_t kGlideFrames = 1024;

}  // namespace

Resampler::Resampler(uint32_t output_rate, bool adjustable)
    : output_rate_(output_rate), adjustable_(adjustable) {}

Resampler::~Resampler() {
    if (soxr_) soxr_delete(soxr_);
}

void Resampler::Push(const int16_t* samples, size_t frames, uint32_t input_rate_millihertz,
                     std::vector<int16_t>& out) {
    if (frames == 0) return;
    if (input_rate_millihertz != input_rate_) {
        Finish(out);
        soxr_io_spec_t io_spec = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        // Dither would draw on a seed taken from the clock.
        io_spec.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, adjustable_ ? SOXR_VR : 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        // A variable-rate engine is made for the highest input-to-output ratio it will see.
        const double input_hz = input_rate_millihertz / 1000.0;
        soxr_ = soxr_create(adjustable_ ? input_hz / (1.0 - kMaxAdjustment) : input_hz,
                            output_rate_, kChannels, &error, &io_spec, &quality, &runtime);
        input_rate_ = input_rate_millihertz;
        if (!error && adjustable_) error = soxr_set_io_ratio(soxr_, IoRatio(), 0);
        if (error) throw std::runtime_error(std::string("cannot set up the resampler: ") + error);
    }
    const double ratio = 1.0 / IoRatio();
    expected_ += static_cast<double>(frames) * ratio;
    while (frames > 0) {
        const size_t room = static_cast<size_t>(static_cast<double>(frames) * ratio) + 64;
        const size_t first = out.size();
        out.resize(first + kChannels * room);
        size_t used = 0, made = 0;
        soxr_process(soxr_, samples, frames, &used, out.data() + first, room, &made);
        out.resize(first + kChannels * made);
        made_ += made;
        samples += kChannels * used;
        frames -= used;
        if (used == 0 && made == 0) break;
    }
}

double Resampler::IoRatio() const {
    return input_rate_ / (output_rate_ * 1000.0) / factor_;
}

// Counted rather than asked of soxr: its variable-rate engine reports a third of what it holds.
double Resampler::Delay() const {
    return std::max(expected_ - static_cast<double>(made_), 0.0);
}

void Resampler::Adjust(double factor) {
    if (!adjustable_) return;
    factor_ = std::clamp(factor, 1.0 - kMaxAdjustment, 1.0 + kMaxAdjustment);
    if (soxr_) soxr_set_io_ratio(soxr_, IoRatio(), kGlideFrames);
}

void Resampler::Drain(std::vector<int16_t>& out) {
    for (;;) {
        constexpr size_t kRoom = 4096;
        const size_t first = out.size();
        out.resize(first + kChannels * kRoom);
        size_t made = 0;
        soxr_process(soxr_, nullptr, 0, nullptr, out.data() + first, kRoom, &made);
        out.resize(first + kChannels * made);
        if (made == 0) return;
    }
}

void Resampler::Finish(std::vector<int16_t>& out) {
    if (!soxr_) return;
    Drain(out);
    soxr_delete(soxr_);
    soxr_ = nullptr;
    input_rate_ = 0;
    expected_ = 0;
    made_ = 0;
}

}  // namespace host
