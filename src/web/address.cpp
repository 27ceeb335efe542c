// Reads the page's address as the command line reads its options, in the same words.
#include "web/address.h"

#include <charconv>

#include "host/shared/effect_names.h"
#include "pc/bios.h"

namespace web {
namespace {

// "\r" in the text is Enter, as in --keys, for an address that cannot carry a control
// character; a %0D carries one itself.
std::string UnescapeKeys(std::string_view text) {
    std::string keys;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
            keys += '\r';
            ++i;
        } else {
            keys += text[i];
        }
    }
    return keys;
}

}  // namespace

Address ParseAddress(std::string_view keys, std::optional<std::string_view> seed,
                     std::optional<std::string_view> from) {
    Address address;
    address.keys = UnescapeKeys(keys);
    if (seed) {
        uint64_t ticks = 0;
        const auto [end, error] = std::from_chars(seed->data(), seed->data() + seed->size(), ticks);
        if (seed->empty() || error != std::errc() || end != seed->data() + seed->size()) {
            address.error = "?seed needs a whole number, not " + std::string(*seed);
            return address;
        }
        // The BIOS tick count wraps at midnight.
        address.seed = static_cast<uint32_t>(ticks % pc::kTicksPerDay);
    }
    if (from) {
        std::string known;
        for (const std::string_view name : host::kEffectNames) {
            if (name == host::EffectName(*from)) address.from = name;
            known += (known.empty() ? "" : ", ") + std::string(name);
        }
        if (address.from.empty()) {
            address.error = "?from needs one of " + known + ", not " + std::string(*from);
        }
    }
    return address;
}

}  // namespace web
