// The sound card's output as it travels through the host: blocks of samples, each with the
// virtual time its first sample sounds at, from the card to the pacer, the recorders and the
// sound device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/clock.h"

namespace pc {
class Gus;
}

namespace host {

// A block of the card's output: stereo 16-bit frames (L, R interleaved) at its output rate,
// the first of them sounding at virtual time `time`.
struct AudioBlock {
    const int16_t* samples = nullptr;
    size_t frames = 0;
    uint32_t rate_millihertz = 0;
    pc::Time time = 0;
    // The card that sent it, and the frame of what it sent where this block begins: while the
    // card keeps each voice's output (a recorder asked, KeepsVoices), card->VoiceOutput(v)
    // holds voice v's part of the whole. Null when nothing sent it.
    const pc::Gus* card = nullptr;
    size_t card_frame = 0;
};

}  // namespace host
