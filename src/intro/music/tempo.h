// The music's clock: timer 1 interrupts 2500 times a second and each interrupt adds the tempo
// step to a 16-bit accumulator; every carry out of that addition is one tick of the sequencer.
#pragma once

#include <cstdint>

namespace intro {

// Set by the sequencer from the module's tempo. While it is 0 the accumulator never carries.
inline uint16_t TempoStep = 0;
inline uint16_t TempoAccumulator = 0;

}  // namespace intro
