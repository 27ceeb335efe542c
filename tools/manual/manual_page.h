// The manual page intro(1): its options from the program's own table, as --help and the
// README's table are, and the rest from the README's sections, so that none of them can
// fall behind the others.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/app/options.h"

namespace tools {

// The page in man(7) form; throws std::runtime_error when the README lacks a section it takes.
std::string ManualPage(std::span<const host::OptionText> options, std::string_view version,
                       std::string_view readme);

}  // namespace tools
