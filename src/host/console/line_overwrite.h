// Writing a line of a terminal over the one the cursor is on: the progress line's updates,
// and a notice that takes the place of a question waiting for its answer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The bytes that put `text` at the start of the cursor's line in place of the `old_width`
// characters there, and leave nothing of them. Erase-to-end (ESC [ K) where the terminal
// knows it; where TERM says it does not ("dumb", or no TERM: an editor's shell, a serial
// console), which would show the escape as text, spaces cover the rest of the old line.
// An empty `text` leaves the cursor at the start of the cleared line.
std::string OverwriteLine(std::string_view text, size_t old_width);

}  // namespace host
