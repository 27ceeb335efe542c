// The walls of the maze view: one ray per screen column through the map, and a scaled,
// textured column of wall for each.
#pragma once

#include <cstdint>

namespace intro {

// A trace that meets no wall keeps this distance, 20 cells.
constexpr uint32_t NoHitDistance = 0x140000;

// The outcome of the last CastRay.
extern uint32_t HitDistance;  // 16.16 cells along the ray
extern uint8_t HitWallValue;  // the map byte of the wall cell
extern uint8_t HitTexColumn;  // 0..63

// Where one of the two traces met a wall.
struct LineHit {
    uint32_t distance = NoHitDistance;  // 16.16 cells along the ray
    uint8_t wall_value = 0;
    int32_t crossing = 0;  // 16.16 coordinate along the grid line: y on x = n, x on y = n
};

// Follow the ray at angle theta (0..1919) from (ViewX, ViewY) across the grid lines
// x = whole number and y = whole number.
LineHit TraceVerticalLines(uint16_t theta);
LineHit TraceHorizontalLines(uint16_t theta);
// The nearer of the two hits, ties to the vertical lines, into HitDistance and friends.
void CastRay(uint16_t theta);

// Column x (1..319) of a wall h pixels high, from texture column t of the texture that wall
// value m selects.
void DrawWallColumn(uint16_t x, uint16_t h, uint8_t t, uint8_t m);

// Floor and ceiling, then a wall column for each of the columns 1..319, into RenderBuffer.
void RenderView();

}  // namespace intro
