// PNG files for frames, screenshots and the review copies of the built-in data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct libdeflate_compressor;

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

// Palette PNGs made fast, for frames by the thousand: 8-bit indices and a PLTE of the DAC's
// colours (so a viewer decodes the very RGB that WriteIndexedPng writes), with no filter search
// (palette indices are no smooth signal for a filter to predict), deflated by libdeflate at its
// fastest level, which makes smaller streams than zlib's and in two thirds of the time. One for
// each thread.
class PalettePngEncoder {
  public:
    PalettePngEncoder();
    ~PalettePngEncoder();
    PalettePngEncoder(const PalettePngEncoder&) = delete;
    PalettePngEncoder& operator=(const PalettePngEncoder&) = delete;

    // The whole file's bytes into `png` (reusing its storage).
    void Encode(int width, int height, std::span<const uint8_t> indices,
                std::span<const uint8_t> dac, std::vector<uint8_t>& png);

    // The same in two steps, for images whose indices are another's with other colours (a
    // palette fade): the indices' compressed stream, and a file of it with a palette.
    void Deflate(int width, int height, std::span<const uint8_t> indices,
                 std::vector<uint8_t>& stream);
    static void Assemble(int width, int height, std::span<const uint8_t> dac,
                         std::span<const uint8_t> stream, std::vector<uint8_t>& png);

  private:
    libdeflate_compressor* compressor_ = nullptr;
    std::vector<uint8_t> rows_;  // each row after its filter byte, 0: none
    std::vector<uint8_t> stream_;
};

// Writes `bytes` as the file at `path`; on a failure (a full disk) the file is removed, so no
// half-written one stays behind, and `error` says why.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// One image as a palette PNG file, the same bytes as a --png frame of it.
bool WritePalettePng(const std::string& path, int width, int height,
                     std::span<const uint8_t> indices, std::span<const uint8_t> dac,
                     std::string& error);

}  // namespace host
