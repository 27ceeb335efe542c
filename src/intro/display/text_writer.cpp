// The text writer. Letters that follow one another without a space are gathered into one
// run, and each of its 20 rows goes to the screen as one block.
#include "intro/display/text_writer.h"

#include <array>

#include "intro/assets/glyph_strip.h"
#include "intro/display/vga.h"
#include "pc/platform.h"

namespace intro {
namespace {

// A run is at most the 255 characters of a text, each at most 12 wide.
constexpr int LongestRun = 255 * 12;

const uint8_t* BoundStrip = nullptr;

bool IsDrawn(uint8_t code) {
    return code >= 'a';
}

// Copies the glyphs of text[first, last) side by side into one row of the strip's layout.
int ComposeRow(const uint8_t* text, int first, int last, int row, uint8_t* line) {
    int width = 0;
    for (int i = first; i < last; ++i) {
        const GlyphCell cell = CellOf(text[i]);
        const uint8_t* source = BoundStrip + row * GlyphStripWidth + cell.x;
        for (int k = 0; k < cell.width; ++k)
            line[width + k] = source[k];
        width += cell.width;
    }
    return width;
}

}  // namespace

void InitTextWriter() {
    BoundStrip = GlyphStrip;
}

void DrawText(uint16_t offset, const uint8_t* text) {
    if (BoundStrip == nullptr) return;
    const int length = text[0];
    uint16_t position = offset;
    int i = 1;  // past the length byte
    // The end mark ends the text; the length byte only bounds it, for a text without one.
    while (i <= length && text[i] != TextEnd) {
        if (!IsDrawn(text[i])) {
            position = static_cast<uint16_t>(position + SpaceAdvance);
            ++i;
            continue;
        }
        int end = i;
        while (end <= length && IsDrawn(text[end]))
            ++end;
        std::array<uint8_t, LongestRun> line;
        int width = 0;
        for (int row = 0; row < GlyphRows; ++row) {
            width = ComposeRow(text, i, end, row, line.data());
            pc::WriteVideoBlock(static_cast<uint16_t>(position + row * ScreenPitch), line.data(),
                                static_cast<uint32_t>(width));
        }
        position = static_cast<uint16_t>(position + width);
        i = end;
    }
}

}  // namespace intro
