// Midpoint subdivision on a wrapping grid. Every square proposes values for its corners and
// edge midpoints, but the first value a cell receives stays, so neighbouring squares agree
// on their shared edges and the map has no cracks.
#include "intro/effects/landscape/height_map.h"

#include "intro/main/random.h"

namespace intro {

uint8_t* HeightMap = nullptr;

namespace {

uint16_t CellIndex(int16_t x, int16_t y) {
    return static_cast<uint16_t>(((y & (MapRows - 1)) << 8) + (x & (MapColumns - 1)));
}

// The first value given to a cell stays; a later proposal takes the cell's value instead.
void Settle(int16_t x, int16_t y, int16_t& value) {
    const uint8_t cell = MapGet(x, y);
    if (cell != 0)
        value = cell;
    else
        MapPut(x, y, value);
}

// The mean of two corners displaced by up to 4s either way, so the roughness shrinks with
// the square.
int16_t Midpoint(int16_t p, int16_t q, int16_t s) {
    const auto r = static_cast<int16_t>(Random(static_cast<uint16_t>(8 * s)));
    return static_cast<int16_t>((p + q) / 2 + r - 4 * s);
}

}  // namespace

uint8_t MapGet(int16_t x, int16_t y) {
    return HeightMap[CellIndex(x, y)];
}

void MapPut(int16_t x, int16_t y, int16_t value) {
    HeightMap[CellIndex(x, y)] = static_cast<uint8_t>(value);
}

int16_t ClampMidpoint(int16_t value) {
    // An overshoot is pulled back to mid-height rather than held at the top, so the coarse
    // levels' large displacements do not leave flat plateaus at the maximum.
    if (value > 255) value = 155;
    if (value < 2) value = 2;
    return value;
}

void Subdivide(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t a, int16_t b, int16_t c,
               int16_t d) {
    Settle(x0, y0, a);
    Settle(x1, y0, b);
    Settle(x0, y1, c);
    Settle(x1, y1, d);
    // The rectangles are twice as wide as high, so only the width ends the recursion; the
    // last level has height 0 and still settles every cell of its row.
    if (x1 - x0 == 1) return;
    const auto xm = static_cast<int16_t>((x0 + x1) / 2);
    const auto ym = static_cast<int16_t>((y0 + y1) / 2);
    const auto s = static_cast<int16_t>(x1 - x0);
    // Four draws in this order: top, left, right, bottom.
    const int16_t top = ClampMidpoint(Midpoint(a, b, s));
    const int16_t left = ClampMidpoint(Midpoint(a, c, s));
    const int16_t right = ClampMidpoint(Midpoint(b, d, s));
    const int16_t bottom = ClampMidpoint(Midpoint(c, d, s));
    const auto centre = static_cast<int16_t>((top + left + right + bottom) / 4);
    Subdivide(x0, y0, xm, ym, a, top, left, centre);
    Subdivide(xm, y0, x1, ym, top, b, centre, right);
    Subdivide(x0, ym, xm, y1, left, centre, c, bottom);
    Subdivide(xm, ym, x1, y1, centre, right, bottom, d);
}

void SmoothHeightMap() {
    // Column by column, so a cell's left neighbour is already smoothed in this pass (for
    // column 0 that is column 255, still unsmoothed): peaks smear to the right.
    for (int x = 0; x < MapColumns; ++x) {
        const int left = (x - 1) & (MapColumns - 1);
        const int right = (x + 1) & (MapColumns - 1);
        for (int y = 0; y < MapRows; ++y) {
            uint8_t* row = HeightMap + y * MapColumns;
            row[x] = static_cast<uint8_t>((row[left] + row[right]) / 2);
        }
    }
}

void BuildHeightMap() {
    // All four corners wrap onto cell (0, 0), which is why the map tiles.
    Subdivide(0, 0, MapColumns, MapRows, 1, 1, 1, 1);
    for (int pass = 0; pass < 5; ++pass)
        SmoothHeightMap();
}

}  // namespace intro
