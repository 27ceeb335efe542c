// Lays the score and the samples out as S3M bytes, and checks the limits the player sets.
#pragma once

#include <cstdint>
#include <vector>

#include "module/samples.h"
#include "module/score.h"

namespace tools {

// Throws std::runtime_error when the module breaks a limit of the player.
std::vector<uint8_t> WriteS3m(const Score& score, const std::vector<Sample>& samples);

}  // namespace tools
