// The two built-in pictures, generated at build time by tools/pictures: each is its pixels,
// row after row, one palette index a byte, followed directly by its 768-byte palette.
//
// TitlePicture, 320 x 200: the gold logo in rows 0..49 (colours 1..23 and 32..39 on 24),
// the hidden line in rows 60..84 (232..238 on 239, all of them the background colour), and
// below it an arcade whose bay at columns 252..315 of rows 72..199 is the rotozoom's tile.
// SidePicture, 100 x 200: a column for the left of the screen; palette entries 1..47 equal
// TitlePicture's, 85 is the background, and no pixel uses 86..175.
#pragma once

#include <cstdint>
#include <span>

#include "intro/display/palette.h"

namespace intro {

constexpr int TitleWidth = 320;
constexpr int TitleHeight = 200;
constexpr int TitlePixelCount = TitleWidth * TitleHeight;
constexpr int SideWidth = 100;
constexpr int SideHeight = 200;
constexpr int SidePixelCount = SideWidth * SideHeight;

extern const uint8_t TitlePicture[TitlePixelCount + 768];
extern const uint8_t SidePicture[SidePixelCount + 768];

// The palette that follows a picture's pixels.
inline PaletteView TitlePalette() {
    return PaletteView(TitlePicture + TitlePixelCount, 768);
}
inline PaletteView SidePalette() {
    return PaletteView(SidePicture + SidePixelCount, 768);
}

}  // namespace intro
