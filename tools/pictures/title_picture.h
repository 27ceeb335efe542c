// The title picture: the logo, a glowing rule under it, the band of the hidden line and an
// arcade of five arches looking out on a moonlit lake; its bay between columns 252 and 315
// is the rotozoom's tile.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures/art.h"

namespace tools {

struct Picture {
    int width;
    int height;
    std::vector<uint8_t> pixels;
    PaletteBytes palette;
};

// The words of the hidden line, lit only under the reveal's sliding band.
constexpr const char* HiddenLine = "only the light can read this line";

// The palette entries the picture's fixed rules name.
constexpr uint8_t TitleBackground = 24;
constexpr Ramp HiddenLineRamp{224, 8};  // (40, 48, 39) at 224 down to (1, 22, 14) at 231
constexpr int HiddenLineFirst = 232;    // the line's body; its edges run on to 238
constexpr uint8_t HiddenBandBackground = 239;
constexpr Ramp GlyphShadeRamp{246, 8};
constexpr uint8_t GlyphCellBackground = 254;
constexpr uint8_t White = 255;

Picture MakeTitlePicture(const std::vector<uint8_t>& glyph_strip);

}  // namespace tools
