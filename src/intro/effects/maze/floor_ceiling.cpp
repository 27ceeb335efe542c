// Floor and ceiling, drawn the way a horizontal span is: four multiplies to set up a row,
// then two 16-bit adds per sample, each sample filling two columns of both rows.
#include "intro/effects/maze/floor_ceiling.h"

#include <cstring>

#include "intro/effects/maze/maze_tables.h"
#include "intro/effects/maze/maze_walk.h"

namespace intro {
namespace {

constexpr int BlocksPerHalfRow = ViewWidth / 8;  // two samples, four columns each
constexpr uint16_t FloorTexture = 64;            // texture 1 within a sheet row
constexpr uint16_t CeilingTexture = 128;         // texture 2

// The sheet byte of texel column (u >> 8) and row (v >> 8): both high bytes in one word,
// masked to 0..63 each.
uint16_t TexelAddress(uint16_t u, uint16_t v) {
    return static_cast<uint16_t>(((u & 0xFF00) | (v >> 8)) & 0x3F3F);
}

// A texel in two neighbouring pixels: the low half of a little-endian word of four.
uint32_t Doubled(uint8_t texel) {
    return texel * 0x0101u;
}

uint16_t Low16(uint32_t value) {
    return static_cast<uint16_t>(value);
}
// Half the integer part, positive or negated, in the low 16 bits.
uint16_t Pos(uint32_t z) {
    return Low16(z >> 17);
}
uint16_t Neg(uint32_t z) {
    return Low16((0u - (z >> 16)) >> 1);
}

}  // namespace

FloorRowSetup SetupFloorRow(uint16_t theta, uint32_t d, uint32_t s) {
    const uint32_t x = static_cast<uint32_t>(ViewX);
    const uint32_t y = static_cast<uint32_t>(ViewY);
    // The fraction bits inverted: the texture runs the other way along that axis.
    const uint32_t x_inv = x ^ 0xFFFF;
    const uint32_t y_inv = y ^ 0xFFFF;
    const uint32_t a = (d * static_cast<uint32_t>(AbsCos[theta])) >> 11;  // d |cos|
    const uint32_t b = (d * static_cast<uint32_t>(AbsSin[theta])) >> 11;  // d |sin|
    const uint32_t p = s * static_cast<uint32_t>(AbsSin[theta]);
    const uint32_t q = s * static_cast<uint32_t>(AbsCos[theta]);
    const bool plus_x = theta <= QuarterTurn || theta > ThreeQuarterTurn;
    const bool minus_y = theta <= HalfTurn;
    FloorRowSetup row;
    row.u0 = Low16((plus_x ? a + x : 0xFFFF - (a + x_inv)) >> 2);
    row.v0 = Low16((minus_y ? b + y_inv : 0xFFFF - (b + y)) >> 2);
    row.du = minus_y ? Neg(p) : Pos(p);
    row.dv = plus_x ? Pos(q) : Neg(q);
    return row;
}

void DrawFloorRowPair(int r, const FloorRowSetup& row) {
    uint8_t* const floor = RenderBuffer + (ViewCentreRow + r) * ViewWidth;
    uint8_t* const ceiling = RenderBuffer + (ViewCentreRow - r) * ViewWidth;
    const uint8_t* const sheet = TextureSheet;
    const uint16_t du = row.du;
    const uint16_t dv = row.dv;
    // One block: two samples, each texel doubled, as one word of four pixels on each row.
    // `first` goes into pixels 0 and 1, `second` into 2 and 3.
    auto store = [&](int offset, uint16_t first, uint16_t second) {
        const uint32_t floor_word =
            Doubled(sheet[first + FloorTexture]) | Doubled(sheet[second + FloorTexture]) << 16;
        const uint32_t ceiling_word =
            Doubled(sheet[first + CeilingTexture]) | Doubled(sheet[second + CeilingTexture]) << 16;
        std::memcpy(floor + offset, &floor_word, sizeof floor_word);
        std::memcpy(ceiling + offset, &ceiling_word, sizeof ceiling_word);
    };
    // Each half from the centre outwards, two samples a block. The right half steps by
    // -(du, dv); the left half starts on the centre sample again and steps by +(du, dv), and
    // its words fill from the right, so the outer sample goes first.
    auto half = [&](bool right) {
        const auto su = static_cast<uint16_t>(right ? 0u - du : du);
        const auto sv = static_cast<uint16_t>(right ? 0u - dv : dv);
        uint16_t u = row.u0;
        uint16_t v = row.v0;
        for (int b = 0; b < BlocksPerHalfRow; ++b) {
            const uint16_t near = TexelAddress(u, v);
            u = static_cast<uint16_t>(u + su);
            v = static_cast<uint16_t>(v + sv);
            const uint16_t far = TexelAddress(u, v);
            u = static_cast<uint16_t>(u + su);
            v = static_cast<uint16_t>(v + sv);
            if (right) {
                store(ViewWidth / 2 + 4 * b, near, far);
            } else {
                store(ViewWidth / 2 - 4 - 4 * b, far, near);
            }
        }
    };
    half(true);
    half(false);
}

void DrawFloorAndCeiling(uint16_t theta) {
    for (int r = FirstFloorPair; r <= LastFloorPair; ++r) {
        DrawFloorRowPair(r, SetupFloorRow(theta, static_cast<uint32_t>(FloorDistance[r]),
                                          static_cast<uint32_t>(FloorStep[r])));
    }
}

}  // namespace intro
