// The ray caster: each ray steps from one grid line to the next with one add per coordinate,
// and divides once, for the distance of the wall it meets.
#include "intro/effects/maze/wall_caster.h"

#include <algorithm>

#include "intro/assets/maze_map.h"
#include "intro/effects/maze/floor_ceiling.h"
#include "intro/effects/maze/maze_tables.h"
#include "intro/effects/maze/maze_walk.h"
#include "intro/main/fixed_point.h"

namespace intro {

uint32_t HitDistance = 0;
uint8_t HitWallValue = 0;
uint8_t HitTexColumn = 0;

namespace {

constexpr uint32_t FractionMask = 0xFFFF;

// One trace, told in terms of the lines it crosses: `along` is the coordinate that steps by
// whole cells from line to line (x for the lines x = n), `across` the one read at each line.
struct Trace {
    int32_t along;
    int32_t across;
    bool forward;          // the ray runs towards larger `along`
    int32_t across_step;   // 16.16 change of `across` per whole cell of `along`
    int32_t along_nudge;   // -1 raw unit where the ray runs towards smaller coordinates, so a
    int32_t across_nudge;  // point on a grid line counts to the cell beyond it
    int along_stride;      // MazeMap index steps of one cell along each coordinate
    int across_stride;
    int32_t trig;  // 2048 |cos| or |sin|: the distance along the ray per cell of `along`
};

// The map cell of a 16.16 coordinate; the upper 16 bits read as a signed number.
int Cell(int32_t coordinate) {
    return coordinate >> 16;
}

bool InsideMap(int cell) {
    return cell >= 1 && cell <= MazeSize;
}

LineHit TraceLines(const Trace& t) {
    const uint32_t fraction = static_cast<uint32_t>(t.along) & FractionMask;
    const uint32_t d0 = t.forward ? OneCell - fraction : fraction;
    const int32_t line_step = t.forward ? OneCell : -OneCell;
    int32_t line = static_cast<int32_t>(static_cast<uint32_t>(t.along) & ~FractionMask) +
                   (t.forward ? OneCell : 0);
    // d0 in 1/64 cell keeps the product within 32 bits even for the steepest rays.
    int32_t across = t.across + ((static_cast<int32_t>(d0 >> 10) * t.across_step) >> 6);
    LineHit hit;
    for (uint32_t n = 0;; ++n) {
        const int along_cell = Cell(line + t.along_nudge);
        const int across_cell = Cell(across + t.across_nudge);
        if (!InsideMap(along_cell) || !InsideMap(across_cell)) return hit;
        const uint8_t wall =
            MazeMap[(along_cell - 1) * t.along_stride + (across_cell - 1) * t.across_stride];
        if (wall != 0) {
            hit.distance = ((n << 16) + d0) * 2048 / static_cast<uint32_t>(t.trig);
            hit.wall_value = wall;
            hit.crossing = across;
            return hit;
        }
        line += line_step;
        across += t.across_step;
    }
}

int32_t NudgeX(uint16_t theta) {
    return theta >= QuarterTurn && theta <= ThreeQuarterTurn ? -1 : 0;
}
int32_t NudgeY(uint16_t theta) {
    return theta <= HalfTurn ? -1 : 0;
}

// Bits 10..15 of a 16.16 coordinate: the texel column across a wall face.
uint8_t TexColumnOf(int32_t coordinate) {
    return static_cast<uint8_t>((coordinate >> 10) & 63);
}

}  // namespace

LineHit TraceVerticalLines(uint16_t theta) {
    // Parallel to the lines x = n.
    if (theta == QuarterTurn || theta == ThreeQuarterTurn) return LineHit{};
    return TraceLines({.along = ViewX,
                       .across = ViewY,
                       .forward = theta < QuarterTurn || theta > ThreeQuarterTurn,
                       .across_step = StepYPerX[theta],
                       .along_nudge = NudgeX(theta),
                       .across_nudge = NudgeY(theta),
                       .along_stride = 1,
                       .across_stride = MazeSize,
                       .trig = AbsCos[theta]});
}

LineHit TraceHorizontalLines(uint16_t theta) {
    // Parallel to the lines y = n.
    if (theta == 0 || theta == HalfTurn) return LineHit{};
    return TraceLines({.along = ViewY,
                       .across = ViewX,
                       .forward = theta > HalfTurn,
                       .across_step = StepXPerY[theta],
                       .along_nudge = NudgeY(theta),
                       .across_nudge = NudgeX(theta),
                       .along_stride = MazeSize,
                       .across_stride = 1,
                       .trig = AbsSin[theta]});
}

void CastRay(uint16_t theta) {
    const LineHit vertical = TraceVerticalLines(theta);
    const LineHit horizontal = TraceHorizontalLines(theta);
    // The texture columns are mirrored on the faces seen from the far side, so that every
    // face shows its texture the same way round.
    if (vertical.distance <= horizontal.distance) {
        HitDistance = vertical.distance;
        HitWallValue = vertical.wall_value;
        HitTexColumn = TexColumnOf(vertical.crossing);
        if (theta >= QuarterTurn && theta <= ThreeQuarterTurn) HitTexColumn = 63 - HitTexColumn;
    } else {
        HitDistance = horizontal.distance;
        HitWallValue = horizontal.wall_value;
        HitTexColumn = TexColumnOf(horizontal.crossing);
        if (theta > HalfTurn) HitTexColumn = 63 - HitTexColumn;
    }
}

void DrawWallColumn(uint16_t x, uint16_t h, uint8_t t, uint8_t m) {
    // The wall value doubles as the offset of its texture in the sheet row: 1 starts at
    // texture 0, C0h one byte before texture 3.
    const uint32_t p0 = t * 256u + m - 1u;
    const uint32_t even_h = h & ~1u;
    if (even_h == 0) return;
    // 64 / h' in 16.16: a column of height h' walks once through the 64 texels.
    const uint32_t step = Quotient16_16(64, even_h);
    int first_row = 0;
    int rows = ViewRows;
    uint32_t p = p0 << 16;
    if (h < ViewRows) {
        first_row = ViewCentreRow - h / 2;
        rows = h;
    } else {
        p += static_cast<uint32_t>((h - ViewRows) / 2) * step;  // the rows cut off at the top
    }
    // Locals, so the byte stores cannot be taken to change the sheet pointer.
    const uint8_t* const sheet = TextureSheet;
    uint8_t* pixel = RenderBuffer + first_row * ViewWidth + x;
    for (int row = 0; row < rows; ++row, pixel += ViewWidth) {
        p += step;
        *pixel = sheet[p >> 16];
    }
}

void RenderView() {
    DrawFloorAndCeiling(static_cast<uint16_t>(ViewAngle % FullTurn));
    for (uint16_t x = ViewWidth - 1; x >= 1; --x) {
        const auto theta =
            static_cast<uint16_t>(static_cast<uint16_t>(ViewAngle + 160 - x) % FullTurn);
        CastRay(theta);
        // The distance projected on the view direction, in 1/64 cell: no fish-eye bend.
        const uint32_t i = (HitDistance * static_cast<uint32_t>(ColumnCos[x])) >> 21;
        // The closed map keeps every distance far below the end of the table; the bound only
        // guards a viewer placed outside the map.
        const auto h = static_cast<uint16_t>(WallHeight[std::min<uint32_t>(i, WallHeightLast)]);
        DrawWallColumn(x, h, HitTexColumn, HitWallValue);
    }
}

}  // namespace intro
