// Fixed-point helpers shared by the drawing code.
#pragma once

#include <cstdint>

namespace intro {

// n / d in 16.16, as a 386 works it out with two 32-bit divides: the whole part, then the
// remainder shifted up and divided again, so n << 16 never has to fit in 32 bits. Exact for
// n / d below 65536; the fraction is truncated.
constexpr uint32_t Quotient16_16(uint32_t n, uint32_t d) {
    return (n / d) << 16 | ((n % d) << 16) / d;
}

}  // namespace intro
