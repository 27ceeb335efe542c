// The speakers of window mode: the card's output resampled to the device's rate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio_device.h"
#include "host/recorder.h"
#include "host/resampler.h"

namespace host {

class SoundOutput {
  public:
    // Opens the sound device; a missing one is only a notice, and the show plays on silently.
    void Open();

    // Queues a block of the card's output; does nothing without a device.
    void Play(const AudioBlock& block);
    void Close() { device_.reset(); }

  private:
    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<Resampler> resampler_;
    std::vector<int16_t> converted_;
};

}  // namespace host
