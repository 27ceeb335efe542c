// PNG files for frames, screenshots and the review copies of the built-in data.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

// An image of palette indices with a 256-entry palette of 6-bit VGA DAC components, written
// as an 8-bit RGB PNG (components scaled to 0..255 the way a VGA's DAC does, c * 255 / 63).
// Returns false with the reason in `error` when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const uint8_t> indices, std::span<const uint8_t> dac,
                     std::string& error);

// A plain 8-bit RGB image, 3 bytes a pixel, row after row.
bool WriteRgbPng(const std::string& path, int width, int height, std::span<const uint8_t> rgb,
                 std::string& error);

// One 6-bit DAC component as an 8-bit intensity.
constexpr uint8_t DacTo8(uint8_t c) {
    return static_cast<uint8_t>((c & 0x3F) * 255 / 63);
}

}  // namespace host
