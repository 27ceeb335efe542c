// The maze walk's conventions and the tables it looks everything up in: steps along a ray,
// absolute sines and cosines, walk steps, fish-eye correction, wall heights, floor distances;
// and its off-screen frame and texture sheet.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

// Angles count 1/1920 turn; 0 points along +x, 480 along -y. Tables take 0..1920.
constexpr uint16_t FullTurn = 1920;
constexpr uint16_t QuarterTurn = 480;
constexpr uint16_t HalfTurn = 960;
constexpr uint16_t ThreeQuarterTurn = 1440;
constexpr int AngleEntries = FullTurn + 1;

// Positions are 16.16 cells; one cell is 0x10000.
constexpr int32_t OneCell = 0x10000;

// The view: 320 columns, 178 rows at the top of a 320-byte-per-row frame.
constexpr int ViewWidth = 320;
constexpr int ViewRows = 178;
constexpr int ViewCentreRow = ViewRows / 2;  // 89
constexpr int FrameBytes = 320 * 200;

// Four 64 x 64 textures, column by column: texel (k, u, v) at u * 256 + 64 * k + v.
constexpr int TextureSize = 64;
constexpr int TextureSheetBytes = 4 * TextureSize * TextureSize;
// The wall drawer reads up to a few bytes past the last texel of texture 3.
constexpr int TextureSheetSpare = 16;

constexpr int WallHeightLast = 1900;  // perpendicular distances in 1/64 cell
constexpr int FloorRowLast = 90;      // rows away from the view's centre row

// 16.16 change of y for one whole cell along x, and of x for one whole cell along y.
extern std::array<int32_t, AngleEntries> StepYPerX;
extern std::array<int32_t, AngleEntries> StepXPerY;
// 2048 |sin|, 2048 |cos|.
extern std::array<int32_t, AngleEntries> AbsSin;
extern std::array<int32_t, AngleEntries> AbsCos;
// One step of the walk: 0, 1/64 or 1/32 cell on each axis.
extern std::array<int32_t, AngleEntries> WalkStepX;
extern std::array<int32_t, AngleEntries> WalkStepY;
// 2048 cos of each column's angle from the centre of the view.
extern std::array<int32_t, ViewWidth> ColumnCos;
// Wall height in pixels at a perpendicular distance in 1/64 cell.
extern std::array<int32_t, WallHeightLast + 1> WallHeight;
// 16.16 distance of the floor seen r rows from the centre row, and its sideways step scale.
extern std::array<int32_t, FloorRowLast + 1> FloorDistance;
extern std::array<int32_t, FloorRowLast + 1> FloorStep;

// Heap blocks: TextureSheetBytes + TextureSheetSpare, and FrameBytes.
extern uint8_t* TextureSheet;
extern uint8_t* RenderBuffer;

// Sets Mode 13h, blacks out the DAC, takes the frame and the sheet from the heap (a request
// the heap cannot meet ends the program) and fills every table.
void PrecomputeMazeTables();

// The tables alone, in floating point, each value rounded once.
void FillMazeTables();

}  // namespace intro
