// The rotozoom: the title picture's arcade bay as a 64 x 128 tile, filling the screen while
// it turns back and forth and zooms in x and y on their own rhythms.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

// Entry i is 512 * sin(2 pi i / 512) rounded; entry (i + 128) mod 512 is its cosine.
extern std::array<int16_t, 512> SineTable;
void BuildSineTable();

// The texture's layout: 128 rows of 64 texels, each row in its own 256 bytes, so that
// (row << 8) | column, row and column taken from the high bytes of v and u, addresses it.
constexpr int TextureRows = 128;
constexpr int TextureColumns = 64;
constexpr int TextureStride = 256;
constexpr uint32_t TextureBytes = TextureRows * TextureStride;
constexpr uint16_t TextureMask = 0x7F3F;

// The steps of one frame in 8.8 texels, 16-bit: along a screen row u grows by sx and v by
// kx; from one row to the next u falls by ky and v grows by sy.
struct RotozoomSteps {
    uint16_t sx, kx, sy, ky;
};
RotozoomSteps StepsFor(int16_t angle, int16_t xdiv, int16_t ydiv);

// The effect: set-up, about 1200 frames of animation, a fade to black.
void RunRotozoom();

// The texture buffer, TextureBytes from the heap in the layout above; RunRotozoom reserves
// and fills it.
extern uint8_t* RotozoomTexture;
// Copies the tile, columns 252 to 315 of the title picture's rows 72 to 199, into `texture`
// (TextureBytes, the layout above).
void CutRotozoomTexture(uint8_t* texture);

// One frame from RotozoomTexture into the Mode 13h frame buffer, rows 0 to 198. angle in
// 1/512 turn; xdiv and ydiv divide the zoom in x and in y.
void DrawRotozoomFrame(int16_t angle, int16_t xdiv, int16_t ydiv);

}  // namespace intro
