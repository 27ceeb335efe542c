// Text from outside (an argument, a path, a library's message) made safe to echo on a
// terminal in one line.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The text with its control characters shown as \r, \n, \t or \xNN, so that it cannot move
// the cursor, clear the screen or split the message's line when it is echoed. That covers C1
// controls in their UTF-8 form (C2 80 to C2 9F), which some terminals obey as well, and bytes
// that are not UTF-8 at all, which a terminal may take as the start of a sequence; other UTF-8,
// a file name's accents, stays as it is.
std::string Printable(std::string_view text);

// The PC's console text as the host's terminal may show it: the teletype's own controls (BEL,
// BS, TAB, LF, CR) as they are, every other C0 control and DEL in caret notation (^[ for ESC,
// ^? for DEL), as a terminal's own echo shows a typed one. A key the show echoes back (an ESC
// typed at a question) then cannot start a sequence that the terminal would obey.
std::string ShownControls(std::string_view text);

}  // namespace host
