// The fractal landscape: 23 rows of height-map samples seen from a fixed point, joined by
// colour-stepped vertical spans, while the view blends from one place of the map to the next.
#pragma once

#include <array>
#include <cstdint>

#include "intro/display/palette.h"

namespace intro {

constexpr int LandscapeWidth = 320;
constexpr int LandscapeHeight = 200;
constexpr uint32_t LandscapeBufferBytes = LandscapeWidth * LandscapeHeight;

// The picture is drawn here, row-major, and copied to the screen whole once a turn.
extern uint8_t* LandscapeBuffer;
// Entries 1 to 244 as the four ramps make them, 0 elsewhere; the fade-out starts from it.
extern Palette LandscapePalette;

// Depth row d's first and last map column, 8.8 fixed point; rows widen by two columns on
// each side per step towards the viewer.
extern std::array<int16_t, 31> ViewLeft;
extern std::array<int16_t, 31> ViewRight;
void BuildViewRows(int16_t c);

// One depth row across the screen: for each column the screen y and the colour there.
struct RowPoint {
    uint8_t y;
    uint8_t colour;
};
extern std::array<RowPoint, LandscapeWidth> RowLine;
extern std::array<RowPoint, LandscapeWidth> PrevRowLine;

// Map positions, low byte a column offset, high byte a row offset (used AND 127). The view
// blends from ViewFrom to ViewTo over 64 frames; BlendPhase counts the frames into it.
extern uint16_t ViewFrom;
extern uint16_t ViewTo;
extern uint8_t BlendPhase;

// Runs the effect: set-up, 1001 frames of terrain, then a fade to the sphere's purple.
void LandscapeEffect();

// One picture into LandscapeBuffer. camera's low byte weights the next map row, its high
// byte is a row offset.
void RenderLandscape(uint16_t camera);
// Fills RowLine from x0 to x1 with y and colour stepped in 8.8 from (y0, c0) to (y1, c1).
void InterpolateRow(int16_t x0, uint16_t y0, int16_t x1, uint16_t y1, uint8_t c0, uint8_t c1);
// Rows ya to yb (cut at the bottom of the buffer) of column x, colour stepped from ca to cb.
void DrawColumnSpan(int16_t x, uint8_t ya, uint8_t yb, uint8_t ca, uint8_t cb);

}  // namespace intro
