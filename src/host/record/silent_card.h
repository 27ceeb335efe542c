// The sound of a PC without a sound card: silence, for as long as the show runs, so that every
// audio recorder (WAV, video) gets a track as long as the pictures, as it would with a card
// that plays nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/record/recorder.h"

namespace host {

class SilentCard {
  public:
    static constexpr uint32_t kRate = 48000;

    // Hands `out` blocks of silence from where the last call left off (power-on, at first) up
    // to virtual time `until`.
    void PlayUntil(pc::Time until, const std::function<void(const AudioBlock&)>& out);

  private:
    uint64_t played_ = 0;  // sample frames since power-on
    std::vector<int16_t> zeros_;
};

}  // namespace host
