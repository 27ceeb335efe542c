// The maze walk's palette, written as the runs of entries that the textures and the font use.
#include "intro/assets/maze_palette.h"

#include <cstddef>

namespace intro {
namespace {

constexpr Rgb White{63, 63, 63};

// Entries 112..127: the cobbles' greys, 115 the lightest stone and 127 the joints.
constexpr uint8_t FloorGreys[16] = {35, 32, 30, 27, 25, 23, 20, 18, 16, 13, 11, 8, 6, 4, 1, 0};

// Entries 128..143: the wall stones, orange-brown down to the black of the joints.
constexpr Rgb WallBrowns[16] = {{50, 23, 0}, {47, 19, 0}, {45, 16, 0}, {42, 13, 0},
                                {40, 10, 0}, {37, 7, 0},  {35, 5, 0},  {31, 4, 0},
                                {27, 3, 0},  {23, 3, 0},  {19, 2, 0},  {15, 1, 0},
                                {11, 1, 0},  {7, 1, 0},   {3, 0, 0},   {0, 0, 0}};

// Entries 144..159: the ceiling's warm greys; its tiles use 146..154.
constexpr Rgb CeilingShades[16] = {{43, 33, 28}, {40, 30, 26}, {37, 28, 24}, {34, 26, 22},
                                   {31, 24, 20}, {28, 21, 18}, {25, 19, 16}, {22, 17, 14},
                                   {19, 15, 12}, {16, 12, 10}, {13, 10, 8},  {11, 8, 7},
                                   {8, 6, 5},    {5, 3, 3},    {2, 1, 1},    {0, 0, 0}};

// Entries 246..254: the font's letter body (246), its shaded edges and the cell background.
constexpr Rgb FontGreens[9] = {{40, 48, 39}, {31, 44, 31}, {24, 40, 26}, {18, 37, 22}, {13, 33, 19},
                               {8, 29, 16},  {4, 26, 15},  {1, 22, 14},  {0, 19, 13}};

constexpr void Set(Palette& palette, size_t entry, Rgb colour) {
    palette[entry * 3 + 0] = colour.red;
    palette[entry * 3 + 1] = colour.green;
    palette[entry * 3 + 2] = colour.blue;
}

constexpr Palette BuildMazePalette() {
    Palette palette{};
    for (size_t entry = 1; entry < 256; ++entry)
        Set(palette, entry, White);
    for (size_t i = 0; i < 16; ++i) {
        Set(palette, 112 + i, {FloorGreys[i], FloorGreys[i], FloorGreys[i]});
        Set(palette, 128 + i, WallBrowns[i]);
        Set(palette, 144 + i, CeilingShades[i]);
    }
    for (size_t i = 0; i < 9; ++i)
        Set(palette, 246 + i, FontGreens[i]);
    return palette;
}

}  // namespace

Palette MazePalette = BuildMazePalette();

}  // namespace intro
