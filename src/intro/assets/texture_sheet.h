// The maze's four textures, generated at build time by tools/texture_sheet: stone walls,
// cobbled floor, tiled ceiling and black, stored column by column.
#pragma once

#include <cstdint>

namespace intro {

// Texel (k, u, v), texture k's column u and row v, is byte u * 256 + 64 * k + v.
extern const uint8_t TextureSheetData[16384];

}  // namespace intro
