// The Mode X layer. With chain-4 off, a byte written at offset A lands at A in every plane the
// Map Mask enables, so one write sets up to four neighbouring pixels of a row: spans are filled
// a 4-pixel group a byte, and the mask tables pick the planes at the ragged ends.
#include "intro/effects/objects/mode_x.h"

#include <algorithm>
#include <cstdlib>

#include "intro/display/vga.h"
#include "intro/main/fixed_point.h"
#include "pc/platform.h"

namespace intro {

uint16_t DrawPage = 0;
uint16_t DisplayPage = 0;
uint8_t FillColour = 0;
std::array<EdgeRow, 200> EdgeTable;

namespace {

constexpr int LastRow = 199;
// Spans are kept to these columns: past either end of its 80-byte row a span would run on into
// the neighbouring row, and the burst sphere's outer faces reach well past both edges.
constexpr int16_t FirstColumn = 10;
constexpr int16_t LastColumn = 310;

// Indexed by x mod 4: the planes from x to the end of its group, from the group's start to x,
// and x alone.
constexpr std::array<uint8_t, 4> LeftMasks = {15, 14, 12, 8};
constexpr std::array<uint8_t, 4> RightMasks = {1, 3, 7, 15};
constexpr std::array<uint8_t, 4> PixelMasks = {1, 2, 4, 8};
uint16_t RowStart(int y) {
    return static_cast<uint16_t>(DrawPage + ModeXRowBytes * y);
}

// Both ends included, L < R.
void DrawSpan(int y, int16_t left, int16_t right) {
    if (right >= LastColumn) {
        right = LastColumn;
        if (left > LastColumn) left = LastColumn + 1;  // 311..310: empty mask below
    }
    if (left <= FirstColumn) {
        left = FirstColumn;
        if (right < FirstColumn) right = FirstColumn - 1;  // 10..9: empty mask below
    }
    const int gl = left / 4, gr = right / 4;
    const uint16_t row = RowStart(y);
    if (gl == gr) {
        const pc::MapMaskPiece group = {
            .map_mask = static_cast<uint8_t>(LeftMasks[left % 4] & RightMasks[right % 4]),
            .offset = static_cast<uint16_t>(row + gl),
            .bytes = 1};
        pc::FillVideoPieces(FillColour, {&group, 1});
        return;
    }
    // The ragged groups at both ends under their masks, and between them the whole groups with
    // all planes on: a byte first where their number is odd, then a word for each pair.
    const int whole = gr - gl - 1;
    const std::array<pc::MapMaskPiece, 3> pieces = {{
        {.map_mask = LeftMasks[left % 4], .offset = static_cast<uint16_t>(row + gl), .bytes = 1},
        {.map_mask = AllPlanes,
         .offset = static_cast<uint16_t>(row + gl + 1),
         .bytes = static_cast<uint8_t>(whole % 2),
         .words = static_cast<uint16_t>(whole / 2)},
        {.map_mask = RightMasks[right % 4], .offset = static_cast<uint16_t>(row + gr), .bytes = 1},
    }};
    pc::FillVideoPieces(FillColour, pieces);
}

}  // namespace

void OutIndexed(uint16_t port, uint8_t index, uint8_t value) {
    pc::OutPortWord(port, static_cast<uint16_t>(value << 8 | index));
}

void InitModeX() {
    DrawPage = 0;
}

void EnterModeX() {
    OutIndexed(CrtcIndex, CrtcMaxScanLine, 0x01);        // each row scanned twice
    OutIndexed(CrtcIndex, CrtcUnderlineLocation, 0x00);  // doubleword addressing off
    OutIndexed(SequencerIndex, SeqMemoryMode, 0x06);     // chain-4 and odd/even off
    OutIndexed(CrtcIndex, CrtcModeControl, 0xE3);        // byte mode
    // The mode set left the Map Mask at 0Fh, so this clears all four planes: 256 KB.
    pc::FillVideo(0, 0, 65536);
}

void SetDisplayStart() {
    OutIndexed(CrtcIndex, CrtcStartAddressHigh, static_cast<uint8_t>(DisplayPage >> 8));
    OutIndexed(CrtcIndex, CrtcStartAddressLow, static_cast<uint8_t>(DisplayPage & 0xFF));
}

void TraceEdge(int16_t xs, int16_t ys, int16_t xe, int16_t ye, EdgeSlot slot) {
    if (ye <= 0 || ys >= LastRow || ys > ye) return;
    const int h = ye - ys;
    if (h == 0) return;
    const auto d = static_cast<uint16_t>(std::abs(xe - xs));
    // The 16.16 step D / h. A falling edge steps one 65536th further, so that it reaches its
    // end exactly.
    const int64_t step = Quotient16_16(d, static_cast<uint32_t>(h));
    const bool rising = xe > xs;
    const int last = std::min<int>(ye, LastRow);
    for (int r = std::max<int>(ys, 0); r <= last; ++r) {
        const int64_t k = r - ys;
        const auto x =
            static_cast<int16_t>(rising ? xs + ((k * step) >> 16) : xs - ((k * (step + 1)) >> 16));
        EdgeRow& row = EdgeTable[static_cast<size_t>(r)];
        (slot == EdgeSlot::Forward ? row.forward : row.backward) = x;
    }
}

void FillTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const std::array<int16_t, 3> xs = {x0, x1, x2};
    const std::array<int16_t, 3> ys = {y0, y1, y2};
    size_t top = 0;
    for (size_t i = 1; i < 3; ++i)
        if (ys[i] < ys[top]) top = i;  // on a tie the vertex listed first stays on top
    int ymin = ys[top];
    int ymax = std::max({y0, y1, y2});
    ymax = std::min(ymax, LastRow);
    ymin = std::max(ymin, 0);
    if (ymin > LastRow || ymax < 0 || ymin == ymax) return;

    // Forward chain top -> top+1 -> top+2, backward chain top -> top-1 -> top-2. Their second
    // edges are one edge run both ways; TraceEdge keeps the downward run only.
    const size_t next = (top + 1) % 3, after = (top + 2) % 3;
    TraceEdge(xs[top], ys[top], xs[next], ys[next], EdgeSlot::Forward);
    TraceEdge(xs[next], ys[next], xs[after], ys[after], EdgeSlot::Forward);
    TraceEdge(xs[top], ys[top], xs[after], ys[after], EdgeSlot::Backward);
    TraceEdge(xs[after], ys[after], xs[next], ys[next], EdgeSlot::Backward);

    for (int y = ymin; y < ymax; ++y) {
        const EdgeRow& row = EdgeTable[static_cast<size_t>(y)];
        const int16_t f = row.forward, b = row.backward;
        if (f < b) {
            DrawSpan(y, f, b);
        } else if (f > b) {
            DrawSpan(y, b, f);
        } else if (f >= FirstColumn && f <= LastColumn) {
            OutIndexed(SequencerIndex, SeqMapMask, PixelMasks[static_cast<size_t>(f % 4)]);
            pc::WriteVideo8(static_cast<uint16_t>(RowStart(y) + f / 4), FillColour);
        }
    }
}

}  // namespace intro
