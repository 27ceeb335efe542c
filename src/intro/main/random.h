// The show's one pseudo-random stream: seeded once, from the time of day, when the landscape
// starts; the landscape's map and blend targets and the sphere's shades all draw from it.
#pragma once

#include <cstdint>

namespace intro {

// The generator's whole state. Zero until seeded, so an unseeded stream is still fixed.
extern uint32_t RandomSeed;

void SeedRandom(uint32_t seed);
// Uniform in 0 .. n - 1; n = 0 gives 0. Each call advances the stream by one step.
uint16_t Random(uint16_t n);

}  // namespace intro
