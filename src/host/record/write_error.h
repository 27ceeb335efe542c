// The one sentence for an output file that cannot be written, as every writer words it.
#pragma once

#include <cstring>
#include <string>

namespace host {

// "cannot write PATH: REASON", the reason being the system's words for the errno `error`.
inline std::string CannotWrite(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace host
