// The credits shown below the maze view, one line at a time.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

constexpr int CreditLineCount = 5;

// Length-prefixed texts ending in '*'; each leading space moves a line 8 pixels right. The
// last line is blank and clears the band for good.
extern const std::array<const uint8_t*, CreditLineCount> CreditLines;

}  // namespace intro
