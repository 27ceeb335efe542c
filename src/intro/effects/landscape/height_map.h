// The landscape's terrain: a 256 x 128 map of 8-bit heights made by random midpoint
// subdivision and smoothed along its rows. It wraps both ways, so it tiles without seams.
#pragma once

#include <cstdint>

namespace intro {

constexpr int MapColumns = 256;
constexpr int MapRows = 128;
constexpr uint32_t HeightMapBytes = MapColumns * MapRows;

// 128 rows of 256 bytes, cell (x, y) at (y AND 127) * 256 + (x AND 255). The landscape
// reserves it on the heap; 0 marks a cell the subdivision has not reached yet.
extern uint8_t* HeightMap;

uint8_t MapGet(int16_t x, int16_t y);
void MapPut(int16_t x, int16_t y, int16_t value);

// Needs HeightMap all 0 and Random seeded.
void BuildHeightMap();
// a, b, c, d are the values proposed for the corners (x0, y0), (x1, y0), (x0, y1), (x1, y1);
// a corner that already has a value keeps it.
void Subdivide(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t a, int16_t b, int16_t c,
               int16_t d);
// Keeps a displaced edge midpoint a usable height: above 255 to 155, below 2 to 2.
int16_t ClampMidpoint(int16_t value);
// Each cell becomes the mean of its left and right neighbours, in place, left to right.
void SmoothHeightMap();

}  // namespace intro
