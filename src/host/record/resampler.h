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
    // The most that Adjust may stretch or squeeze the output: a fraction of a percent, a
    // pitch change no listener hears.
    static constexpr double kMaxAdjustment = 0.005;

    // An `adjustable` resampler takes Adjust (for a sound device whose clock is not ours);
    // one that is not gives the same samples on every run (for files).
    explicit Resampler(uint32_t output_rate = 48000, bool adjustable = false);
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
    // Output frames the filter holds back: how far what has come out trails what went in.
    double Delay() const;

    // Makes `factor` times as many output frames per input frame as the rates say, from now
    // on, gliding there over a few milliseconds; clamped to 1 +- kMaxAdjustment.
    void Adjust(double factor);

  private:
    void Drain(std::vector<int16_t>& out);
    double IoRatio() const;

    uint32_t output_rate_;
    bool adjustable_;
    double factor_ = 1.0;
    uint32_t input_rate_ = 0;  // millihertz; 0 before the first Push
    // Output frames the input so far is worth, and those made, since the stream began.
    double expected_ = 0;
    uint64_t made_ = 0;
    ::soxr* soxr_ = nullptr;
};

}  // namespace host
