// The X server lost (killed, its connection cut) or a request of ours refused (the window
// destroyed by another client): Xlib's default handlers print a line and exit(1) at once,
// with recordings unfinished. These handlers give the run the chance to end as it ends on a
// failure of its own.
#pragma once

#include <functional>
#include <string>

namespace host {

// Called once, on the thread whose Xlib call failed, with a sentence for the user. Xlib
// cannot go on after a lost connection, so it must end the process (the handler ends it with
// exit code 1 if it returns).
using DisplayLost = std::function<void(const std::string& reason)>;

// Installs the handlers for the process; call it once the window is open, after SDL has set
// up its own, so these are the ones Xlib calls. A second failure while the first is being
// handled ends the process at once.
void InstallX11ErrorHandlers(DisplayLost on_lost);

}  // namespace host
