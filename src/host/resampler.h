// Sample-rate conversion of the card's stereo output to the rate of a recorder or of the
// sound device, through a proper low-pass filter, the same bit for bit on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace host {

class Resampler {
  public:
    explicit Resampler(uint32_t output_rate = 48000);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Converts `frames` stereo frames (L, R interleaved) at `input_rate_millihertz` and
    // appends what is ready to `out`, interleaved the same way. A change of input rate
    // finishes the stream at the old rate first.
    void Push(const int16_t* samples, size_t frames, uint32_t input_rate_millihertz,
              std::vector<int16_t>& out);
    // The end of the stream: appends the filter's last frames.
    void Finish(std::vector<int16_t>& out);

    uint32_t OutputRate() const { return output_rate_; }

  private:
    void Drain(std::vector<int16_t>& out);

    uint32_t output_rate_;
    uint32_t input_rate_ = 0;  // millihertz; 0 before the first Push
    ::soxr* soxr_ = nullptr;
};

}  // namespace host
