// What the page's address asks for: ?keys=, ?seed= and ?from= do what --keys, --seed and --from
// do on the command line, and ?verify checks both shows. Parsed apart from the page so that a
// test can hold every case to the messages the command line gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

struct Address {
    std::string keys;              // typed before the start, '\r' is Enter
    std::optional<uint32_t> seed;  // BIOS ticks at power-on; unset: the real time of day
    std::string from;              // the effect to start at (one of kEffectNames); empty: none
    std::string error;             // one line when the address asks for what cannot be
};

// The address's values as the page's search parameters give them, decoded; `seed` and `from`
// unset when the address has none.
Address ParseAddress(std::string_view keys, std::optional<std::string_view> seed,
                     std::optional<std::string_view> from);

}  // namespace web
