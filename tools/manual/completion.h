// Tab completion of intro's command line for bash and zsh, from the program's own options
// table: its options, the values an option names (the effects after --from), folders after
// an option that takes a DIR and files after one that takes a FILE.
#pragma once

#include <span>
#include <string>

#include "host/app/options.h"

namespace tools {

// A script for bash-completion's folder (completions/intro), defining _intro.
std::string BashCompletion(std::span<const host::OptionText> options);
// A script for zsh's function path (_intro).
std::string ZshCompletion(std::span<const host::OptionText> options);

}  // namespace tools
