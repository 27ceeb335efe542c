// DAC uploads: fills, fades and ramps. Every routine writes one index and then its data bytes
// in one run, relying on the DAC's auto-increment.
#include "intro/display/palette.h"

#include "intro/display/vga.h"
#include "pc/platform.h"

namespace intro {

Rgb FadeColor;
Rgb PictureRampStart;
Rgb LandscapeRampStart;

namespace {

// A palette byte at DAC order position i; the DAC index wraps after entry 255, so does this.
uint8_t PaletteByte(PaletteView palette, uint32_t i) {
    return palette[i % 768];
}

// (n - i) * s / n + i * t / n, each quotient 16-bit and truncated on its own.
uint8_t RampValue(uint8_t start, uint8_t target, uint8_t n, uint32_t i) {
    const auto from = static_cast<uint16_t>(static_cast<uint16_t>((n - i) * start) / n);
    const auto to = static_cast<uint16_t>(static_cast<uint16_t>(i * target) / n);
    return static_cast<uint8_t>(from + to);
}

// What both members do: the DAC writes, and the same values into `also` when one is given.
void PaletteRamp(Rgb start, uint8_t first, uint8_t n, Rgb target, Palette* also) {
    pc::OutPort(DacWriteIndex, first);
    for (uint32_t i = 0; i <= n; ++i) {
        const uint8_t rgb[3] = {RampValue(start.red, target.red, n, i),
                                RampValue(start.green, target.green, n, i),
                                RampValue(start.blue, target.blue, n, i)};
        for (int c = 0; c < 3; ++c) {
            pc::OutPort(DacData, rgb[c]);
            if (also) (*also)[((first + i) * 3 + static_cast<uint32_t>(c)) % 768] = rgb[c];
        }
    }
}

}  // namespace

void FillPalette(uint8_t first, uint16_t count) {
    pc::OutPort(DacWriteIndex, first);
    for (uint32_t i = 0; i < count; ++i) {
        pc::OutPort(DacData, FadeColor.red);
        pc::OutPort(DacData, FadeColor.green);
        pc::OutPort(DacData, FadeColor.blue);
    }
}

void FadePalette(uint8_t level, uint8_t first, uint16_t count, PaletteView palette) {
    pc::MarkFadeLevel(level);
    if (level == 0) {
        FillPalette(first, count);
        return;
    }
    pc::OutPort(DacWriteIndex, first);
    const uint32_t begin = first * 3u, end = begin + count * 3u;
    if (level * 8 >= 256) {
        for (uint32_t i = begin; i < end; ++i)
            pc::OutPort(DacData, PaletteByte(palette, i));
        return;
    }
    const uint8_t fade[3] = {FadeColor.red, FadeColor.green, FadeColor.blue};
    const uint16_t weight = static_cast<uint16_t>(8 * level);
    const uint16_t fade_weight = static_cast<uint16_t>(8 * (32 - level));
    for (uint32_t i = begin; i < end; ++i) {
        // The high byte of c * 8L + f * 8(32 - L): (c * L + f * (32 - L)) / 32.
        const uint16_t sum = static_cast<uint16_t>(PaletteByte(palette, i) * weight +
                                                   fade[(i - begin) % 3] * fade_weight);
        pc::OutPort(DacData, static_cast<uint8_t>(sum >> 8));
    }
}

void PictureShowRamp(uint8_t first, uint8_t n, uint8_t red, uint8_t green, uint8_t blue) {
    PaletteRamp(PictureRampStart, first, n, {red, green, blue}, nullptr);
}

void LandscapeRamp(uint8_t first, uint8_t n, uint8_t red, uint8_t green, uint8_t blue,
                   Palette& palette) {
    PaletteRamp(LandscapeRampStart, first, n, {red, green, blue}, &palette);
    LandscapeRampStart = {red, green, blue};
}

}  // namespace intro
