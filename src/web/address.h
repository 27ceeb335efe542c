// What the page's address asks for: ?keys=, ?seed= and ?from= do what --keys, --seed and --from
// do on the command line, ?study opens the study view and ?verify checks both shows. Parsed apart
// from the page so that a test can hold every case to the messages the command line gives.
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
    bool study = false;            // ?study: the study view open beside the picture
    uint64_t frame = 0;            // ?frame=N: the show runs unseen and unheard up to frame N
    bool verify = false;           // ?verify: both checked shows instead of one to watch
    std::string error;             // one line when the address asks for what cannot be
};

// `query` is the address's search part without its '?', as the browser keeps it: encoded
// (name=value pairs joined by '&', %XX escapes, '+' for a space).
Address ParseAddress(std::string_view query);

}  // namespace web
