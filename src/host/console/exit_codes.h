// The program's exit codes besides the show's own, for every room that ends the program:
// the run at its end, and the signal, stream and display handlers that end it at once.
#pragma once

namespace host {

constexpr int kExitFailure = 1;       // no display, a file that cannot be written, a fault
constexpr int kExitNoKeys = 2;        // the show waits for a key that cannot come
constexpr int kExitSignalBase = 128;  // + the signal: 130 for SIGINT, 143 for SIGTERM

}  // namespace host
