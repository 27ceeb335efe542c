// The host's 8x16 text-mode font, 256 characters in code page 437 order, built from Debian's
// VGA console font by tools/console_font.
#pragma once

#include <cstdint>

namespace host {

constexpr int kConsoleGlyphWidth = 8;
constexpr int kConsoleGlyphHeight = 16;

// Glyph c, row r (top first) is byte c * 16 + r; bit 7 is the leftmost pixel.
extern const uint8_t ConsoleFont[256 * kConsoleGlyphHeight];

}  // namespace host
