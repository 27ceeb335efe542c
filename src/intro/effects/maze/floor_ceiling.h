// The floor and ceiling of the maze view: perspective-correct rows of cobbles below the
// horizon and tiles above it, mirrored about the centre row, two pixels per sample.
#pragma once

#include <cstdint>

namespace intro {

// Row pairs r = 11..89: floor row 89 + r and ceiling row 89 - r. The 21 rows round the
// horizon are left to the walls, which always cover them in this walk.
constexpr int FirstFloorPair = 11;
constexpr int LastFloorPair = 89;

// Texture positions of one row pair: x and -y of the floor point in the centre of the row,
// as 16.16 cells shifted right by 2, and the change per sample towards the right.
struct FloorRowSetup {
    uint16_t u0;
    uint16_t v0;
    uint16_t du;
    uint16_t dv;
};

// Rows 0..78 and 100..178 of RenderBuffer for view angle theta (0..1919) at (ViewX, ViewY).
void DrawFloorAndCeiling(uint16_t theta);
// The row pair's positions for the floor distance d and sideways scale s.
FloorRowSetup SetupFloorRow(uint16_t theta, uint32_t d, uint32_t s);
void DrawFloorRowPair(int r, const FloorRowSetup& row);

}  // namespace intro
