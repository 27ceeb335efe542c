// The music's clock: timer 1 interrupts 2500 times a second and each interrupt adds the tempo
// step to a 16-bit accumulator; every carry out of that addition is one tick of the sequencer.
#pragma once

#include <cstdint>

namespace intro {

// The tempo step before any tempo was set: 7.63 ticks a second.
constexpr uint16_t InitialTempoStep = 200;
inline uint16_t TempoStep = InitialTempoStep;
inline uint16_t TempoAccumulator = 0;

}  // namespace intro
