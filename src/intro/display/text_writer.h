// The bitmap-font text writer: lines of lower-case text copied cell by cell from the glyph
// strip straight into the Mode 13h frame buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace intro {

// The glyph strip is 320 x 20 bytes; every glyph uses all 20 rows.
constexpr int GlyphStripWidth = 320;
constexpr int GlyphRows = 20;
// Its pixel values: the body of a letter, its shaded edges (the further from the body, the
// higher) and the background of the cell.
constexpr uint8_t GlyphBody = 246;
constexpr uint8_t GlyphEdgeFirst = 247;
constexpr uint8_t GlyphEdgeLast = 253;
constexpr uint8_t GlyphBackground = 254;

// The text mark that ends every text, and the advance of a space.
constexpr uint8_t TextEnd = '*';
constexpr int SpaceAdvance = 8;

// Where a character's glyph stands in the strip: its first column and its width.
struct GlyphCell {
    int x;
    int width;
};

// The cell table. Letters run on in 8-column cells, except that i is 4 wide and w 12, so
// j to l start 4 columns early and m on 2 columns late (columns 92 and 93 are in no cell).
// Codes above 'z' take the cell of 'a'. Only meaningful for codes 'a' and above.
constexpr GlyphCell CellOf(uint8_t code) {
    if (code > 'z') return {0, 8};
    if (code <= 'h') return {8 * (code - 'a'), 8};
    if (code == 'i') return {64, 4};
    if (code <= 'l') return {8 * (code - 'a') - 4, 8};
    if (code <= 'v') return {8 * (code - 'b') + 6, 8};
    if (code == 'w') return {174, 12};
    return {8 * (code - 'b') + 10, 8};
}

// A length-prefixed text: the length byte, then the characters of the literal, whose last
// one should be the end mark '*'.
template <size_t N>
constexpr std::array<uint8_t, N> LengthPrefixed(const char (&text)[N]) {
    static_assert(N - 1 <= 255, "a length byte holds at most 255");
    std::array<uint8_t, N> bytes{};
    bytes[0] = static_cast<uint8_t>(N - 1);
    for (size_t i = 0; i + 1 < N; ++i)
        bytes[i + 1] = static_cast<uint8_t>(text[i]);
    return bytes;
}

// Binds the built-in glyph strip; part of the start-up. Until then DrawText draws nothing.
void InitTextWriter();

// Draws `text`, a length-prefixed text ending in '*', with its top-left pixel at byte
// `offset` (y * 320 + x) of the A000h window, in the Mode 13h layout whatever the mode.
// Cells are opaque; a space moves on 8 pixels and leaves the screen under it untouched.
// Characters below 'a' other than space have no glyph and are drawn as a space.
void DrawText(uint16_t offset, const uint8_t* text);

}  // namespace intro
