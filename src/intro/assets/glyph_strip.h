// The text writer's font, generated at build time by tools/glyph_strip from its pixel art:
// 320 x 20 bytes, row after row, lower-case letters in the cells of CellOf
// (intro/display/text_writer.h), body 246, edges 247 to 253, background 254.
#pragma once

#include <cstdint>

namespace intro {

extern const uint8_t GlyphStrip[6400];

}  // namespace intro
