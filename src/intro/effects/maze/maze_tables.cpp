// The maze walk's one-time set-up: every bit of trigonometry and division of the effect is
// done here in double precision, so the frame loop needs only adds, shifts and lookups.
#include "intro/effects/maze/maze_tables.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "intro/assets/texture_sheet.h"
#include "intro/display/palette.h"
#include "intro/display/vga.h"
#include "pc/platform.h"

namespace intro {

std::array<int32_t, AngleEntries> StepYPerX;
std::array<int32_t, AngleEntries> StepXPerY;
std::array<int32_t, AngleEntries> AbsSin;
std::array<int32_t, AngleEntries> AbsCos;
std::array<int32_t, AngleEntries> WalkStepX;
std::array<int32_t, AngleEntries> WalkStepY;
std::array<int32_t, ViewWidth> ColumnCos;
std::array<int32_t, WallHeightLast + 1> WallHeight;
std::array<int32_t, FloorRowLast + 1> FloorDistance;
std::array<int32_t, FloorRowLast + 1> FloorStep;

uint8_t* TextureSheet = nullptr;
uint8_t* RenderBuffer = nullptr;

namespace {

// Everything scales to 2048 or to 65536 (16.16).
constexpr double TrigScale = 2048.0;
constexpr double FixedOne = 65536.0;
// A wall one cell away stands 344 pixels tall: 22000 / 64.
constexpr double WallScale = 22000.0;
// Only bits 10 and up of a walk step survive, so it moves 0, 1/64 or 1/32 cell.
constexpr int32_t WalkStepMask = 0xFC00;

double Radians(double angle_units) {
    return angle_units * 0.1875 / (180.0 / std::numbers::pi);
}
double Tan(int angle) {
    return std::tan(Radians(angle));
}
double Cot(int angle) {
    return std::cos(Radians(angle)) / std::sin(Radians(angle));
}

// Nearest integer, halves away from zero.
int32_t Rounded(double value) {
    return static_cast<int32_t>(std::lround(value));
}

// The angle folded into the first quadrant, 0..480.
int Fold(int i) {
    if (i <= QuarterTurn) return i;
    if (i <= HalfTurn) return HalfTurn - i;
    if (i < ThreeQuarterTurn) return i - HalfTurn;
    return FullTurn - i;
}

// -sin / |cos| in 16.16: the sign of y's change is the sign of -sin.
int32_t StepYPerXAt(int i) {
    if (i == QuarterTurn || i == ThreeQuarterTurn) return 0;
    if (i < QuarterTurn) return -Rounded(FixedOne * Tan(i));
    if (i <= HalfTurn) return -Rounded(FixedOne * Tan(HalfTurn - i));
    if (i < ThreeQuarterTurn) return Rounded(FixedOne * Tan(i - HalfTurn));
    return -Rounded(FixedOne * Tan(i - HalfTurn));
}

// cos / |sin| in 16.16.
int32_t StepXPerYAt(int i) {
    if (i == 0 || i == HalfTurn || i == FullTurn) return 0;
    if (i <= QuarterTurn) return Rounded(FixedOne * Cot(i));
    if (i < HalfTurn) return -Rounded(FixedOne * Cot(HalfTurn - i));
    return Rounded(FixedOne * Cot(HalfTurn - i));
}

}  // namespace

void FillMazeTables() {
    for (int i = 0; i <= FullTurn; ++i) {
        StepYPerX[i] = StepYPerXAt(i);
        StepXPerY[i] = StepXPerYAt(i);
        AbsSin[i] = Rounded(TrigScale * std::sin(Radians(Fold(i))));
        AbsCos[i] = Rounded(TrigScale * std::cos(Radians(Fold(i))));
    }
    for (int i = 0; i <= FullTurn; ++i) {
        const bool towards_plus_x = i < QuarterTurn || i >= ThreeQuarterTurn;
        const bool towards_minus_y = i < HalfTurn;
        WalkStepX[i] = towards_plus_x ? (AbsCos[i] & WalkStepMask) : -(AbsCos[i] & WalkStepMask);
        WalkStepY[i] = towards_minus_y ? -(AbsSin[i] & WalkStepMask) : (AbsSin[i] & WalkStepMask);
    }
    // Column x looks 160 - x units left of the view's direction.
    for (int i = 0; i < ViewWidth; ++i) {
        ColumnCos[i] = Rounded(TrigScale * std::cos(Radians(i - ViewWidth / 2)));
    }
    for (int i = 1; i <= WallHeightLast; ++i)
        WallHeight[i] = Rounded(WallScale / i);
    // Nearer than 1/64 cell: a wall of almost nothing rather than a division by zero.
    WallHeight[0] = 2;
    // The sideways step spans the 60 degree view, tan 30 degrees, over 80 samples a half row.
    const int64_t tan30 = Rounded(4096.0 * std::tan(std::numbers::pi / 6.0));
    for (int r = 1; r <= FloorRowLast; ++r) {
        FloorDistance[r] = Rounded(WallScale / r) * 512;
        FloorStep[r] = static_cast<int32_t>(FloorDistance[r] * tan30 / 160 / 128);
    }
}

void PrecomputeMazeTables() {
    pc::BiosSetVideoMode(Mode13h);
    RenderBuffer = static_cast<uint8_t*>(pc::HeapAllocate(FrameBytes));
    TextureSheet = static_cast<uint8_t*>(pc::HeapAllocate(TextureSheetBytes + TextureSheetSpare));
    // FadeColor is still black: the screen stays dark while the tables are filled.
    FillPalette(0, 256);
    std::memcpy(TextureSheet, TextureSheetData, TextureSheetBytes);
    FillMazeTables();
}

}  // namespace intro
