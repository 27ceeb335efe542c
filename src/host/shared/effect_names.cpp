// Effect names as users type them.
#include "host/shared/effect_names.h"

#include <cctype>

namespace host {

std::string EffectName(std::string_view typed) {
    std::string name(typed);
    for (char& c : name)
        c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace host
