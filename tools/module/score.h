// The score: patterns written in tracker notation as per-channel tracks, and the order list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr int ScoreChannels = 6;
constexpr int ScoreRows = 64;

// One channel of one row, as a tracker shows it: "C-5 01 40 H24".
struct Cell {
    uint8_t note = 255;  // 255 none, 254 cut, else octave << 4 | semitone
    uint8_t instrument = 0;
    uint8_t volume = 255;  // 255 none
    uint8_t command = 0;   // 1 = A to 26 = Z
    uint8_t info = 0;
};

using Row = std::array<Cell, ScoreChannels>;
using Pattern = std::array<Row, ScoreRows>;

struct Score {
    std::string title;
    uint8_t speed = 6;
    uint8_t tempo = 125;
    std::vector<Pattern> patterns;
    std::vector<uint8_t> orders;
};

// Reads the score file; throws std::runtime_error naming the line of a mistake.
Score ReadScore(const std::string& path);

}  // namespace tools
