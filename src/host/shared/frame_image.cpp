// Draws text-mode frames the way the VGA's character generator does, and passes graphics
// frames through as they are.
#include "host/shared/frame_image.h"

#include <algorithm>

#include "host/shared/console_font.h"
#include "host/shared/dac_colour.h"

namespace host {
namespace {

// Mode 03h's cursor: scan lines 13 and 14 of the 16-line cell (CRTC 0Ah = 0Dh, 0Bh = 0Eh).
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;
// The cursor blinks on for 16 frames and off for 16.
constexpr uint64_t kCursorBlinkFrames = 16;

void DrawText(const pc::Frame& frame, FrameImage& image) {
    for (int row = 0; row < pc::kTextRows; ++row) {
        for (int column = 0; column < pc::kTextColumns; ++column) {
            const uint16_t cell = frame.cells[static_cast<size_t>(row * pc::kTextColumns + column)];
            const uint8_t character = static_cast<uint8_t>(cell);
            const uint8_t attribute = static_cast<uint8_t>(cell >> 8);
            // In mode 03h the 16 attribute colours are DAC entries 0-15; bit 7 of the
            // attribute is blink, not a background colour, so the background has 8.
            const uint8_t foreground = attribute & 0x0F;
            const uint8_t background = (attribute >> 4) & 0x07;
            const bool cursor = row == frame.cursor_row && column == frame.cursor_column &&
                                CursorBlinkOn(frame.number);
            for (int line = 0; line < kConsoleGlyphHeight; ++line) {
                uint8_t bits = ConsoleFont[character * kConsoleGlyphHeight + line];
                if (cursor && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0xFF;
                uint8_t* out = &image.indices[static_cast<size_t>(
                    (row * kConsoleGlyphHeight + line) * image.width +
                    column * kConsoleGlyphWidth)];
                for (int x = 0; x < kConsoleGlyphWidth; ++x) {
                    out[x] = (bits & (0x80 >> x)) ? foreground : background;
                }
            }
        }
    }
}

}  // namespace

bool CursorBlinkOn(uint64_t number) {
    return (number / kCursorBlinkFrames) % 2 == 0;
}

bool SamePicture(const FrameImage& a, const FrameImage& b) {
    return a.width == b.width && a.height == b.height && a.dac == b.dac && a.indices == b.indices;
}

void DrawFrame(const pc::Frame& frame, FrameImage& image) {
    image.number = frame.number;
    image.dac = frame.dac;
    if (frame.mode == pc::Frame::Mode::Graphics) {
        image.width = pc::kScreenWidth;
        image.height = pc::kScreenHeight;
        image.indices.assign(frame.pixels.begin(), frame.pixels.end());
        return;
    }
    image.width = kTextImageWidth;
    image.height = kTextImageHeight;
    image.indices.resize(static_cast<size_t>(image.width * image.height));
    DrawText(frame, image);
}

void ToRgb(const FrameImage& image, std::vector<uint8_t>& rgb) {
    std::array<uint8_t, 768> colours;
    std::transform(image.dac.begin(), image.dac.end(), colours.begin(), DacTo8);
    rgb.resize(image.indices.size() * 3);
    uint8_t* out = rgb.data();
    for (const uint8_t index : image.indices) {
        const uint8_t* c = &colours[index * 3u];
        *out++ = c[0];
        *out++ = c[1];
        *out++ = c[2];
    }
}

}  // namespace host
