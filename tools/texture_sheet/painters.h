// The painters of the sheet's textures; each gives 64 x 64 palette indices, row by row.
#pragma once

#include <array>
#include <cstdint>

#include "texture_painting.h"

namespace texture_sheet {

using Image = std::array<uint8_t, Size * Size>;

// Texture 0: irregular rounded stones in 128..143, dark joints, 143 black.
Image PaintStoneWall();
// Texture 1: grey cobbles in staggered rows, in 115..127.
Image PaintCobbleFloor();

}  // namespace texture_sheet
