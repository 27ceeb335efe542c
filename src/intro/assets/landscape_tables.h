// The landscape's 23 depth rows, farthest first: where each sits on the screen and how far a
// map height pushes it down.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

constexpr int LandscapeRows = 23;

// Screen rows below the horizon line at which row k's height 0 lies.
extern const std::array<uint8_t, LandscapeRows> RowOffset;
// Screen rows a height of 256 would push row k down: near rows rise and sink the most.
extern const std::array<uint16_t, LandscapeRows> RowScale;

}  // namespace intro
