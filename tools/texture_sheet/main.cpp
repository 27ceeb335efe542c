// Builds the maze's texture sheet: four 64 x 64 textures stored column by column, so that a
// wall column is read from consecutive bytes; texel (k, u, v) is byte u * 256 + 64 * k + v.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/asset_tool.h"
#include "intro/assets/maze_palette.h"
#include "painters.h"

namespace texture_sheet {
namespace {

constexpr int Textures = 4;
constexpr int SheetBytes = Textures * Size * Size;

// Texture 2, the ceiling: four square tiles with a three-step bevel. e(t) is the distance
// of t from the nearest tile border at 0, 32 or 63.
Image PaintCeilingTiles() {
    auto border = [](int t) { return std::min({t, std::abs(t - 32), 63 - t}); };
    Image image{};
    for (int v = 0; v < Size; ++v) {
        for (int u = 0; u < Size; ++u) {
            const int e = std::min(border(u), border(v));
            image[static_cast<size_t>(v * Size + u)] = e == 0   ? 154
                                                       : e == 1 ? 151
                                                       : e == 2 ? 148
                                                                : 146;
        }
    }
    return image;
}

void CheckRange(const Image& image, const std::string& what, int low, int high) {
    for (uint8_t index : image) {
        if (index < low || index > high) {
            throw std::runtime_error(what + " uses colour " + std::to_string(index) + " outside " +
                                     std::to_string(low) + ".." + std::to_string(high));
        }
    }
}

// The review image: the texture tiled 2 x 2, so a seam would show in the middle.
tools::ReviewImage Tiled(const std::string& file_name, const Image& image) {
    tools::ReviewImage review;
    review.file_name = file_name;
    review.width = 2 * Size;
    review.height = 2 * Size;
    review.zoom = 4;
    review.palette.assign(intro::MazePalette.begin(), intro::MazePalette.end());
    for (int y = 0; y < review.height; ++y) {
        for (int x = 0; x < review.width; ++x) {
            review.indices.push_back(image[static_cast<size_t>((y % Size) * Size + x % Size)]);
        }
    }
    return review;
}

tools::AssetOutput MakeSheet() {
    const Image stones = PaintStoneWall();
    const Image cobbles = PaintCobbleFloor();
    const Image tiles = PaintCeilingTiles();
    CheckRange(stones, "the stone wall", 128, 143);
    if (std::find(stones.begin(), stones.end(), 143) == stones.end()) {
        throw std::runtime_error("the stone wall has no black joints");
    }
    CheckRange(cobbles, "the cobbles", 115, 127);

    const Image* textures[Textures] = {&stones, &cobbles, &tiles, nullptr};  // 3 is black
    std::vector<uint8_t> sheet(SheetBytes, 0);
    for (int k = 0; k < Textures; ++k) {
        if (textures[k] == nullptr) continue;
        for (int u = 0; u < Size; ++u) {
            for (int v = 0; v < Size; ++v) {
                sheet[static_cast<size_t>(u * 256 + 64 * k + v)] =
                    (*textures[k])[static_cast<size_t>(v * Size + u)];
            }
        }
    }

    tools::AssetOutput out;
    out.header = "intro/assets/texture_sheet.h";
    out.arrays.push_back({"TextureSheetData", sheet});
    out.images.push_back(Tiled("texture_stone_wall.png", stones));
    out.images.push_back(Tiled("texture_cobble_floor.png", cobbles));
    out.images.push_back(Tiled("texture_ceiling_tiles.png", tiles));
    return out;
}

}  // namespace
}  // namespace texture_sheet

int main(int argc, char** argv) {
    return tools::RunAssetTool(argc, argv, texture_sheet::MakeSheet);
}
