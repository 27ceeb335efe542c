// The device's resampler runs at whatever rate the device opened with.
#include "host/sound_output.h"

namespace host {

void SoundOutput::Open() {
    device_ = AudioDevice::Open();
    if (device_->Active()) {
        resampler_ = std::make_unique<Resampler>(device_->Rate());
    } else {
        device_.reset();
    }
}

void SoundOutput::Play(const AudioBlock& block) {
    if (!device_) return;
    converted_.clear();
    resampler_->Push(block.samples, block.frames, block.rate_millihertz, converted_);
    // The machine runs level with the wall clock, so a full ring means only a hiccup: what
    // does not fit is dropped rather than waited for.
    if (!converted_.empty()) device_->Push(converted_.data(), converted_.size() / 2);
}

}  // namespace host
