// The landscape renderer and its loop. Rows are drawn far to near, each joined to the one
// before by vertical spans, so nearer hills cover farther ones without a depth buffer.
#include "intro/effects/landscape/landscape.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "intro/assets/landscape_tables.h"
#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "intro/effects/landscape/height_map.h"
#include "intro/effects/objects/spinning_object.h"
#include "intro/main/random.h"
#include "pc/platform.h"

namespace intro {

uint8_t* LandscapeBuffer = nullptr;
Palette LandscapePalette{};
std::array<int16_t, 31> ViewLeft{};
std::array<int16_t, 31> ViewRight{};
std::array<RowPoint, LandscapeWidth> RowLine{};
std::array<RowPoint, LandscapeWidth> PrevRowLine{};
uint16_t ViewFrom = 0;
uint16_t ViewTo = 0;
uint8_t BlendPhase = 0;

namespace {

// Map column 30, the middle of the view rows.
constexpr int16_t ViewCentre = 30 * 256;
// The next map row weighs 120/256 against the current one; no row offset.
constexpr uint16_t LandscapeCamera = 120;
// Height 0 of the farthest rows lies this far down the screen, under the black sky.
constexpr int HorizonRow = 23;
// A view blend runs over this many frames.
constexpr int BlendFrames = 64;
// The depth rows sample map rows 64 to 87 from the view position on.
constexpr int FirstMapRow = 64;
constexpr uint16_t FrameBudget = 1000;
// Rows 0 to 74 are cleared every turn. The farthest line never lies below row 34, and the
// spans cover every row from it down to the lowest line, so the terrain redraws the rows
// below 74; only low ground at the nearest line (row 194 or so) leaves the last few as
// they were.
constexpr uint32_t SkyBytes = 75 * LandscapeWidth;

// An 8.8 step from a to b over n: the magnitude truncated, then signed.
uint16_t StepTowards(uint16_t a, uint16_t b, uint16_t n) {
    if (b > a) return static_cast<uint16_t>(((b - a) * 256) / n);
    return static_cast<uint16_t>(-(((a - b) * 256) / n));
}

// The map at column u, row of the depth row, seen from both view positions and blended.
// The weight stays at 64 when a long turn left BlendPhase beyond it, so a late frame shows
// the target rather than heights outside 0..255.
uint8_t BlendedCell(int u, int row, int weight) {
    const auto a = MapGet(static_cast<int16_t>(u + (ViewFrom & 0xFF)),
                          static_cast<int16_t>(row + (ViewFrom >> 8)));
    const auto b = MapGet(static_cast<int16_t>(u + (ViewTo & 0xFF)),
                          static_cast<int16_t>(row + (ViewTo >> 8)));
    return static_cast<uint8_t>((a * (BlendFrames - weight) + b * weight) / BlendFrames);
}

}  // namespace

void BuildViewRows(int16_t c) {
    for (int k = 0; k < static_cast<int>(ViewLeft.size()); ++k) {
        // Each row reaches two columns further out on each side than the one behind it.
        ViewLeft[static_cast<size_t>(k)] = static_cast<int16_t>(c - 1024 - 512 * k);
        ViewRight[static_cast<size_t>(k)] = static_cast<int16_t>(c + 1024 + 512 * k);
    }
}

void InterpolateRow(int16_t x0, uint16_t y0, int16_t x1, uint16_t y1, uint8_t c0, uint8_t c1) {
    // Clamped below the screen, so every y fits a byte; the right end one row higher.
    y0 = std::min<uint16_t>(y0, 223);
    y1 = std::min<uint16_t>(y1, 222);
    const auto n = static_cast<uint16_t>(x1 - x0);
    const uint16_t sy = StepTowards(y0, y1, n);
    const uint16_t sc = StepTowards(c0, c1, n);
    auto Y = static_cast<uint16_t>(y0 * 256 + 128);
    auto C = static_cast<uint16_t>(c0 * 256 + 128);
    // Both ends are written; the next sample's call overwrites the shared one.
    for (int x = x0; x <= x1; ++x) {
        RowLine[static_cast<size_t>(x)] = {static_cast<uint8_t>(Y >> 8),
                                           static_cast<uint8_t>(C >> 8)};
        Y = static_cast<uint16_t>(Y + sy);
        C = static_cast<uint16_t>(C + sc);
    }
}

void DrawColumnSpan(int16_t x, uint8_t ya, uint8_t yb, uint8_t ca, uint8_t cb) {
    // A nearer row that lies higher than the farther one is hidden behind it.
    if (ya > LandscapeHeight - 1 || ya >= yb) return;
    const auto n = static_cast<uint16_t>(yb - ya);
    const uint16_t sc = StepTowards(ca, cb, n);
    // Cut at the bottom, with the colour still stepped over the whole span.
    const int last = std::min<int>(yb, LandscapeHeight - 1);
    // Only the byte above the fraction is drawn, and that byte wraps the same in a 32-bit sum
    // as in a 16-bit one. Kept in 32 bits, the loop is one byte store and one add a row: a
    // 16-bit sum here leads the compiler into a vector loop that spills its lanes and reads
    // them back, slower than the stores it was meant to save.
    uint32_t C = ca * 256u + 128u;
    uint8_t* pixel = LandscapeBuffer + ya * LandscapeWidth + x;
    for (int y = ya; y <= last; ++y) {
        *pixel = static_cast<uint8_t>(C >> 8);
        pixel += LandscapeWidth;
        C += sc;
    }
}

void RenderLandscape(uint16_t camera) {
    // One switch at most: the old target becomes the new start, so the picture does not jump.
    if (BlendPhase > BlendFrames) {
        ViewFrom = ViewTo;
        ViewTo = Random(32768);
        BlendPhase = static_cast<uint8_t>(BlendPhase - BlendFrames);
    }
    const int weight = std::min<int>(BlendPhase, BlendFrames);
    const int f = camera & 0xFF;
    const int r0 = camera >> 8;

    // A depth row's blended map values on its two map rows, one column past its last sample.
    std::array<uint8_t, 97> back{};
    std::array<uint8_t, 97> front{};
    for (int d = LandscapeRows - 1; d >= 0; --d) {
        const int k = LandscapeRows - 1 - d;
        PrevRowLine = RowLine;
        const int W = 8 + 4 * d;
        const int u0 = (ViewLeft[static_cast<size_t>(d)] >> 8) & 0xFF;
        const int r = d + r0 + FirstMapRow;
        for (int i = 0; i <= W; ++i) {
            back[static_cast<size_t>(i)] = BlendedCell(u0 + i, r, weight);
            front[static_cast<size_t>(i)] = BlendedCell(u0 + i, r + 1, weight);
        }
        // Between the two map rows; the weights add up to 255, not 256, so a flat height v
        // comes out as v * 255 / 256.
        const auto height = [&](int i) {
            const auto at = static_cast<size_t>(i);
            return static_cast<uint8_t>(((255 - f) * back[at] + f * front[at]) / 256);
        };
        const int offset = HorizonRow + RowOffset[static_cast<size_t>(k)];
        const int scale = RowScale[static_cast<size_t>(k)];
        for (int i = 0; i < W; ++i) {
            const uint8_t h0 = height(i);
            const uint8_t h1 = height(i + 1);
            const auto x0 = static_cast<int16_t>(i * (LandscapeWidth - 1) / W);
            const auto x1 = static_cast<int16_t>((i + 1) * (LandscapeWidth - 1) / W);
            // A height is both a colour and a drop below the row's line.
            InterpolateRow(x0, static_cast<uint16_t>(offset + scale * h0 / 256), x1,
                           static_cast<uint16_t>(offset + scale * h1 / 256), h0, h1);
        }
        if (d == LandscapeRows - 1) continue;  // the farthest row has nothing behind it
        for (int x = 0; x < LandscapeWidth; ++x) {
            const RowPoint far = PrevRowLine[static_cast<size_t>(x)];
            const RowPoint near = RowLine[static_cast<size_t>(x)];
            DrawColumnSpan(static_cast<int16_t>(x), far.y, near.y, far.colour, near.colour);
        }
    }
}

void LandscapeEffect() {
    pc::FillVideo(0, 0, ScreenBytes);
    LandscapeBuffer = static_cast<uint8_t*>(pc::HeapAllocate(LandscapeBufferBytes));
    HeightMap = static_cast<uint8_t*>(pc::HeapAllocate(HeightMapBytes));
    std::memset(HeightMap, 0, HeightMapBytes);
    // The program's only seeding: the sphere's shades later come from this same stream.
    SeedRandom(pc::BiosTimeOfDay());

    // Light pink through dark red to black; entry 0, the sky, keeps its black.
    LandscapePalette = {};
    LandscapeRampStart = {62, 42, 47};
    LandscapeRamp(1, 31, 47, 16, 26, LandscapePalette);
    LandscapeRamp(32, 31, 28, 0, 12, LandscapePalette);
    LandscapeRamp(64, 60, 0, 0, 0, LandscapePalette);
    LandscapeRamp(124, 120, 0, 0, 0, LandscapePalette);

    BuildHeightMap();
    BuildViewRows(ViewCentre);
    // The first blend runs from column 0 to column 128 of map row 0.
    ViewFrom = 0;
    ViewTo = 128;
    BlendPhase = 0;
    FrameCount = 0;
    uint16_t total = 0;
    bool drawn = false;
    // No wait: the loop draws as fast as it can, and the blend and the budget follow the
    // frames the timer counted meanwhile.
    do {
        const uint16_t n = std::exchange(FrameCount, 0);
        total = static_cast<uint16_t>(total + n);
        BlendPhase = static_cast<uint8_t>(BlendPhase + n);
        // The picture depends only on the view positions and the blend weight, so a turn with
        // no frame counted and no new target due would draw over the buffer what it holds.
        if (!drawn || n != 0 || BlendPhase > BlendFrames) {
            std::memset(LandscapeBuffer, 0, SkyBytes);
            RenderLandscape(LandscapeCamera);
            drawn = true;
        }
        pc::WriteVideoBlock(0, LandscapeBuffer, LandscapeBufferBytes);
    } while (total <= FrameBudget);

    pc::HeapFree(LandscapeBuffer);
    pc::HeapFree(HeightMap);
    LandscapeBuffer = nullptr;
    HeightMap = nullptr;

    FadeColor = SphereBackground;  // so the sphere starts on the colour this fade ends on
    for (int level = 32; level >= 0; --level) {
        WaitNextFrame();
        FadePalette(static_cast<uint8_t>(level), 1, 255, LandscapePalette);
    }
}

}  // namespace intro
