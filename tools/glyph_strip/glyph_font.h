// The text writer's font: the letter shapes read from glyphs.txt, laid out in the cells of
// the glyph strip and shaded by their distance to the body. Shared by the glyph strip and by
// the title picture, whose hidden line is written with the same shapes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The 6400 bytes of the strip, 320 x 20, in the values of the text writer: 246 body,
// 247 to 253 edges, 254 background (also in the columns that belong to no cell).
std::vector<uint8_t> BuildGlyphStrip(const std::string& art_path);

// The width in pixels of `text` when drawn: spaces 8, letters their cell width.
int TextWidth(std::string_view text);

// Draws `text` (lower-case letters and spaces) from the strip into an image of
// `image_width` columns with its top-left pixel at (x, y), the way the text writer does,
// with every strip value v written as v + shift. Spaces are left untouched.
void DrawGlyphText(const std::vector<uint8_t>& strip, std::string_view text, int x, int y,
                   int shift, std::vector<uint8_t>& image, int image_width);

// The eight-step shading ramp of the glyphs, entry 0 the body colour (40, 48, 39) and entry
// 7 the darkest edge (1, 22, 14), as red, green, blue bytes of 6 bits.
std::vector<uint8_t> GlyphRamp();

}  // namespace tools
