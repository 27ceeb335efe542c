// Generates the glyph strip of the text writer from glyphs.txt, and for review the strip
// and a page of sample lines on the closing screens' black.
#include <string>
#include <vector>

#include "common/asset_tool.h"
#include "glyph_strip/glyph_font.h"
#include "intro/display/text_writer.h"

namespace {

// Builds a 768-byte palette of 6-bit components in which only the strip's own values have colours:
// the eight ramp steps fill entries 246 to 253, and the given background goes into 254. The other
// entries stay black.
std::vector<uint8_t> ReviewPalette(uint8_t background_red, uint8_t background_green,
                                   uint8_t background_blue) {
    std::vector<uint8_t> palette(768, 0);
    const std::vector<uint8_t> ramp = tools::GlyphRamp();
    // The ramp's 24 bytes start at 3 * 246 = 738 and end at 761, just before the background's
    // entry at 762.
    for (size_t i = 0; i < ramp.size(); ++i)
        palette[3 * intro::GlyphBody + i] = ramp[i];
    palette[3 * intro::GlyphBackground + 0] = background_red;
    palette[3 * intro::GlyphBackground + 1] = background_green;
    palette[3 * intro::GlyphBackground + 2] = background_blue;
    return palette;
}

tools::AssetOutput Make() {
    const std::vector<uint8_t> strip = tools::BuildGlyphStrip(GLYPH_ART_PATH);

    tools::AssetOutput out;
    out.header = "intro/assets/glyph_strip.h";
    out.arrays.push_back({"GlyphStrip", strip});
    out.images.push_back({"glyph_strip.png", intro::GlyphStripWidth, intro::GlyphRows, strip,
                          ReviewPalette(0, 19, 13), 4});

    // Sample lines at the closing screens' places, on their black.
    constexpr int width = 320, height = 200;
    // Index 0 is black in this palette, and so is 254, so the cells' background merges with the
    // page.
    std::vector<uint8_t> page(width * height, 0);
    // Only a to z and spaces: DrawGlyphText throws on other characters.
    const char* lines[] = {"no real animals were harmed during",
                           "the making of this intro only some",
                           "stuffed teddybears",
                           "abcdefghijklmnopqrstuvwxyz",
                           " ultrahypermegathanks to gorsek",
                           "     for their friendliness",
                           "              the end"};
    // DrawGlyphText does not clip. The seventh line starts at 10 + 6 * 25 = 160 and ends at row
    // 179, inside the 200.
    int y = 10;
    for (const char* line : lines) {
        tools::DrawGlyphText(strip, line, 30, y, 0, page, width);
        y += 25;
    }
    out.images.push_back({"glyph_sample.png", width, height, page, ReviewPalette(0, 0, 0), 3});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::RunAssetTool(argc, argv, Make);
}
