// The maze drawn as text, one string per map row: '#' stone wall, '.' floor, 'X' the black
// wall at which the walk ends. The border is closed, so every ray meets a wall.
#include "intro/assets/maze_map.h"

#include <array>
#include <cstddef>

namespace intro {
namespace {

constexpr const char* MazeRows[MazeSize] = {
    "################",  //
    "######....######",  //
    "######....######",  //
    "########..##...#",  //
    "#......#..##...#",  //
    "#......#..###..#",  //
    "#......#..###..#",  //
    "#......#.......#",  //
    "#......#.......#",  //
    "#......#..###..#",  //
    "#####..#..###..#",  //
    "#####..#..###..#",  //
    "#####.....#X...#",  //
    "###.......##...#",  //
    "###...#######..#",  //
    "################",  //
};

constexpr std::array<uint8_t, MazeSize * MazeSize> BuildMazeMap() {
    std::array<uint8_t, MazeSize * MazeSize> map{};
    for (size_t row = 0; row < MazeSize; ++row) {
        for (size_t column = 0; column < MazeSize; ++column) {
            const char cell = MazeRows[row][column];
            map[row * MazeSize + column] = cell == '#' ? StoneWall : cell == 'X' ? BlackWall : 0;
        }
    }
    return map;
}

}  // namespace

const std::array<uint8_t, MazeSize* MazeSize> MazeMap = BuildMazeMap();

}  // namespace intro
