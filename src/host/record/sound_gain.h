// A fixed gain on the card's 16-bit samples, for a recording made louder than the card plays
// (--louder, --for-video-site): in 16.16 fixed point, rounded to the nearest, held at full
// scale should a sample pass it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace host {

class SoundGain {
  public:
    explicit SoundGain(double decibels = 0)
        : scale_(static_cast<int64_t>(std::lround(std::pow(10.0, decibels / 20) * 65536))) {}

    bool Unity() const { return scale_ == 65536; }
    double Factor() const { return static_cast<double>(scale_) / 65536; }

    void Apply(int16_t* samples, size_t count) const {
        if (Unity()) return;
        for (size_t i = 0; i < count; ++i) {
            const int64_t raised = (samples[i] * scale_ + 32768) >> 16;
            samples[i] = static_cast<int16_t>(std::clamp<int64_t>(raised, INT16_MIN, INT16_MAX));
        }
    }

  private:
    int64_t scale_;  // 16.16
};

}  // namespace host
