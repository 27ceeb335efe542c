// The walk through the maze, one record per script step: a look round the left room on the
// spot, then the walk through the corridors to the black wall.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

struct WalkRecord {
    int16_t angle;  // in 1/1920 turn
    uint16_t move;  // 0: turn only; otherwise also one step forward
};

// 1783 records of the walk and two spare ones, read only by a last frame that is never shown.
constexpr int WalkScriptLength = 1785;

extern const std::array<WalkRecord, WalkScriptLength> WalkScript;

}  // namespace intro
