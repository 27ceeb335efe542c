// The maze: 16 x 16 cells, row by row, 0 for open floor and the wall's value otherwise.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

constexpr int MazeSize = 16;

// The wall values; each also picks the wall's texture (the caster starts a wall column at
// sheet byte value - 1 within the texture column).
constexpr uint8_t StoneWall = 0x01;  // texture 0
constexpr uint8_t BlackWall = 0xC0;  // texture 3

// Cell (row, column), both counted from 1, is MazeMap[(row - 1) * 16 + column - 1].
extern const std::array<uint8_t, MazeSize * MazeSize> MazeMap;

}  // namespace intro
