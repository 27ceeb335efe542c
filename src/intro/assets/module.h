// The music: a six-channel S3M module with its 8-bit samples, made by tools/module from its
// score. The player copies it and uploads the samples at start.
#pragma once

#include <cstdint>

namespace intro {

constexpr uint32_t BuiltInModuleSize = 26624;
extern const uint8_t BuiltInModule[BuiltInModuleSize];

}  // namespace intro
