// The "kelvandor" logo of the title picture: bevelled gold capitals with a dark rim and a
// drop shadow, painted into palette entries 1 to 23 (the gold) and 32 to 39 on entry 24.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures/art.h"

namespace tools {

constexpr int LogoRows = 50;
constexpr uint8_t LogoBackground = 24;
constexpr Ramp LogoGold{1, 23};
constexpr uint8_t LogoRim = 32;
constexpr uint8_t LogoShadow = 33;
constexpr Ramp LogoGlint{34, 6};

// Writes the logo's colours into `palette` (entries 1 to 23, 24 and 30 to 39).
void PaintLogoPalette(PaletteBytes& palette);

// The logo's 320 x 50 pixels, row after row.
std::vector<uint8_t> PaintLogo();

}  // namespace tools
