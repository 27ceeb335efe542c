// The DAC writers: fills and fades towards the shared fade colour, and colour ramps.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace intro {

// 256 entries of red, green, blue, 6 bits each, in the order the DAC takes them.
using Palette = std::array<uint8_t, 768>;
using PaletteView = std::span<const uint8_t, 768>;

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// What FadePalette blends towards at level 0 and FillPalette writes. Each effect sets it
// before its fades and leaves it as it was last set.
extern Rgb FadeColor;

// count entries from first on, all FadeColor.
void FillPalette(uint8_t first, uint16_t count);
// count entries from first on, blended from palette (its entries from first on) towards
// FadeColor: level 0 gives FadeColor, 32 and above the palette itself.
void FadePalette(uint8_t level, uint8_t first, uint16_t count, PaletteView palette);

// The PaletteRamp family: n + 1 entries first .. first + n, a straight line from the member's
// start colour to the target.
// The picture show's member: the caller sets the start colour before each call.
extern Rgb PictureRampStart;
void PictureShowRamp(uint8_t first, uint8_t n, uint8_t red, uint8_t green, uint8_t blue);
// The landscape's member: also writes the values into `palette`, and its start colour
// becomes the target, so consecutive calls join up.
extern Rgb LandscapeRampStart;
void LandscapeRamp(uint8_t first, uint8_t n, uint8_t red, uint8_t green, uint8_t blue,
                   Palette& palette);

}  // namespace intro
