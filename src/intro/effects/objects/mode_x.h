// The Mode X drawing layer: the switch into the unchained 320 x 200 layout with four pages,
// the start-address write that shows a page, and the flat triangle filler.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

constexpr uint16_t ModeXRowBytes = 80;       // four pixels a byte, one in each plane
constexpr uint16_t ModeXPageBytes = 16000;   // 80 bytes a row in each plane, 200 rows
constexpr uint16_t ModeXPlaneBytes = 64000;  // four pages

// Offsets within each plane: the page being drawn, and the page the next SetDisplayStart shows.
extern uint16_t DrawPage;
extern uint16_t DisplayPage;
// Set by the caller before each FillTriangle.
extern uint8_t FillColour;

// The x of both chains of the triangle being filled, one pair for each screen row.
struct EdgeRow {
    int16_t forward = 0;
    int16_t backward = 0;
};
enum class EdgeSlot { Forward, Backward };
extern std::array<EdgeRow, 200> EdgeTable;

// A VGA register set with one 16-bit OUT: the index to `port`, the value to the data port
// after it.
void OutIndexed(uint16_t port, uint8_t index, uint8_t value);

// The start-up state: drawing page 0.
void InitModeX();
// From mode 13h: unchained, byte mode, double-scanned; all four pages cleared to 0.
void EnterModeX();
// Shows the page at DisplayPage from the next frame on (written before the retrace).
void SetDisplayStart();
// Fills the triangle with FillColour into the page at DrawPage. Rows 0..198 and columns
// 10..310 are drawn at most; the bottom row of a triangle is left to its neighbour below.
void FillTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Stores one x per row of the edge into the slot of EdgeTable; upward edges store nothing.
void TraceEdge(int16_t xs, int16_t ys, int16_t xe, int16_t ye, EdgeSlot slot);

}  // namespace intro
