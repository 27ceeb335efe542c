// The sound under a video's pictures: the card's blocks, at whatever rate the card runs,
// resampled to 48 kHz and each placed at its own time, then handed on only as far as the
// pictures have gone, so that the file's sound never runs ahead of its pictures nor lags them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/record/resampler.h"

namespace host {

class SoundTrack {
  public:
    // Where the placed samples go (48 kHz stereo, L and R interleaved): false when it fails.
    using Sink = std::function<bool(const int16_t* samples, size_t frames)>;
    static constexpr uint32_t kRate = 48000;

    explicit SoundTrack(Sink sink) : sink_(std::move(sink)) {}

    // `frames` of the card's samples at `rate_millihertz`, the first at sample `at` of the
    // track (48 kHz from its start). A run at one rate is placed from its first block's
    // time on; what would overlap the sound already placed is dropped, and a gap before it
    // is silence.
    void Add(const int16_t* samples, size_t frames, uint32_t rate_millihertz, int64_t at);
    // The end of the card's sound: the resampler's last samples placed.
    void Finish();
    // `count` samples of silence at sample `at` of the track (or where the track has been
    // handed on up to, if that is later): everything placed from there on, and all that comes
    // after, is that much later.
    void InsertSilence(int64_t at, int64_t count);
    // Hands the placed sound on up to sample `until` (the end of the last picture), and with
    // `pad` silence for what is missing. False when the sink fails.
    bool Release(int64_t until, bool pad);

    // Samples handed on.
    int64_t Written() const { return written_; }

  private:
    void Place(const std::vector<int16_t>& samples);

    Sink sink_;
    Resampler resampler_{kRate};
    uint32_t rate_ = 0;      // of the resampler's present run, millihertz
    int64_t run_start_ = 0;  // where that run's first output sample belongs
    int64_t run_made_ = 0;   // samples it has made
    int64_t written_ = 0;
    std::vector<int16_t> held_;  // the samples that come next, not yet under any picture
    std::vector<int16_t> converted_;
};

}  // namespace host
