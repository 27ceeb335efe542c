// The values that the command line and the page's address both take, read one way for both:
// the keys typed before the start, with their escapes, and the seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// `\r` (backslash, r) is Enter, `\\` a backslash; a real CR is Enter as it stands.
std::string UnescapeKeys(std::string_view text);

// A whole number of BIOS ticks since midnight, wrapped at midnight as the tick count is;
// nothing when the text is not a whole number.
std::optional<uint32_t> ParseSeed(std::string_view text);

}  // namespace host
