// Generates the two built-in pictures (the assets' tests hold them to the colour rules the
// show relies on), and for review writes them out with the rotozoom's tile repeated and the
// hidden line lit.
#include <stdexcept>
#include <string>
#include <vector>

#include "common/asset_tool.h"
#include "glyph_strip/glyph_font.h"
#include "pictures/side_picture.h"
#include "pictures/title_picture.h"

namespace {

std::vector<uint8_t> Bytes(const tools::Picture& p) {
    std::vector<uint8_t> bytes(p.pixels);
    bytes.insert(bytes.end(), p.palette.begin(), p.palette.end());
    return bytes;
}

std::vector<uint8_t> PaletteVector(const tools::PaletteBytes& p) {
    return {p.begin(), p.end()};
}

tools::AssetOutput Make() {
    const std::vector<uint8_t> strip = tools::BuildGlyphStrip(GLYPH_ART_PATH);
    const tools::Picture title = tools::MakeTitlePicture(strip);
    const tools::Picture side = tools::MakeSidePicture(title);

    tools::AssetOutput out;
    out.header = "intro/assets/pictures.h";
    out.arrays.push_back({"TitlePicture", Bytes(title)});
    out.arrays.push_back({"SidePicture", Bytes(side)});

    out.images.push_back(
        {"title_picture.png", 320, 200, title.pixels, PaletteVector(title.palette), 3});
    out.images.push_back(
        {"side_picture.png", 100, 200, side.pixels, PaletteVector(side.palette), 3});

    // The rotozoom's tile, 64 x 128 from (252, 72), repeated three times each way.
    std::vector<uint8_t> tiles(192 * 384);
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 192; ++x) {
            tiles[static_cast<size_t>(y * 192 + x)] =
                title.pixels[static_cast<size_t>((72 + y % 128) * 320 + 252 + x % 64)];
        }
    }
    out.images.push_back({"rotozoom_tiles.png", 192, 384, tiles, PaletteVector(title.palette), 2});

    // The hidden line as the band shows it at its strongest: every pixel lowered by 7.
    std::vector<uint8_t> lit(title.pixels);
    for (int y = 60; y <= 84; ++y) {
        for (int x = 0; x < 320; ++x)
            lit[static_cast<size_t>(y * 320 + x)] -= 7;
    }
    out.images.push_back(
        {"title_hidden_line_lit.png", 320, 200, lit, PaletteVector(title.palette), 3});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::RunAssetTool(argc, argv, Make);
}
