// Reads the values that --keys and --seed, and ?keys and ?seed, take.
#include "host/shared/option_values.h"

#include <charconv>

#include "pc/bios.h"

namespace host {

std::string UnescapeKeys(std::string_view text) {
    std::string keys;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other character, or at the end, stays as it is.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == '\\')) {
            keys += text[i + 1] == 'r' ? '\r' : '\\';
            ++i;
        } else {
            keys += text[i];
        }
    }
    return keys;
}

std::optional<uint32_t> ParseSeed(std::string_view text) {
    uint64_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    // The whole text must be the number: 12x, -1 and values past 64 bits give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    // Wrapped while still 64 bits wide, so the cast loses nothing.
    return static_cast<uint32_t>(ticks % pc::kTicksPerDay);
}

}  // namespace host
