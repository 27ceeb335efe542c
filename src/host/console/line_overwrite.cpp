// Carriage return works on every terminal; erasing the rest of a line is the part that needs
// the terminal's own escape.
#include "host/console/line_overwrite.h"

#include <cstdlib>

namespace host {
namespace {

bool KnowsEraseToEnd() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace

std::string OverwriteLine(std::string_view text, size_t old_width) {
    std::string bytes = "\r";
    bytes += text;
    if (KnowsEraseToEnd()) return bytes + "\033[K";
    if (old_width > text.size()) {
        bytes.append(old_width - text.size(), ' ');
        if (text.empty()) bytes += '\r';
    }
    return bytes;
}

}  // namespace host
