// The module's instruments, synthesised: single-cycle waves with short loops for the tone
// voices, decaying noise and pitch sweeps for the drums. 8-bit unsigned, as S3M stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Sample {
    std::string name;  // 28 characters at most
    std::vector<uint8_t> data;
    bool loops = false;
    uint32_t loop_begin = 0;
    uint32_t loop_end = 0;  // exclusive
    uint8_t volume = 64;
    uint32_t c2spd = 8363;  // the rate at which C-4 plays the data
};

// Instrument n of the score is element n - 1.
std::vector<Sample> MakeSamples();

}  // namespace tools
