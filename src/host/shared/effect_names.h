// The show's effects by name, as the show marks them and every host names them (--from, ?from,
// --list-effects, --timeline, --positions, the contact sheet).
#pragma once

#include <string>
#include <string_view>

namespace host {

// The show's effects in the order it plays them.
inline constexpr std::string_view kEffectNames[] = {
    "maze-walk", "logo-reveal",     "picture-show",    "rotozoom",
    "landscape", "spinning-object", "closing-screens",
};

// A name as a user types it, in any case, and with spaces for its dashes as earlier versions
// printed it in --timeline, as the show marks it: "Maze Walk" is "maze-walk". Whether the
// show has such an effect is the caller's to check.
std::string EffectName(std::string_view typed);

}  // namespace host
