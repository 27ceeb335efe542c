// A 32-bit linear congruential generator, the kind a DOS-era language runtime shipped: cheap
// on a 386 (one multiply, one add) and good enough to scatter terrain and colours.
#include "intro/main/random.h"

namespace intro {

uint32_t RandomSeed = 0;

void SeedRandom(uint32_t seed) {
    RandomSeed = seed;
}

uint16_t Random(uint16_t n) {
    // seed * 134775813 + 1 runs through all 2^32 states; the high word is the better-mixed
    // half, and scaling it by n (rather than taking it mod n) keeps every residue's share
    // within one part in 65536 of uniform.
    RandomSeed = RandomSeed * 134775813u + 1u;
    return static_cast<uint16_t>(((RandomSeed >> 16) * n) >> 16);
}

}  // namespace intro
