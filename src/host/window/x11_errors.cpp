// Xlib's two handlers: the I/O error handler (connection gone; it must not return, or Xlib
// exits) and the protocol error handler.
#include "host/window/x11_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <utility>

#include "host/console/exit_codes.h"
#include "host/console/terminal.h"

namespace host {
namespace {

DisplayLost on_lost;
std::atomic<bool> handling{false};

[[noreturn]] void End(const std::string& reason) {
    if (!handling.exchange(true) && on_lost) on_lost(reason);
    Terminal::RestoreSettings();
    _exit(kExitFailure);
}

int OnIoError(Display*) {
    End("the connection to the display was lost");
}

int OnProtocolError(Display*, XErrorEvent* error) {
    // BadWindow and BadDrawable: the window went away under us, which only another program
    // can have done. Any other refusal is as fatal: no request of ours expects one.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        End("the window was destroyed by another program");
    }
    End("the display refused a request (X error " + std::to_string(error->error_code) + ")");
}

}  // namespace

void InstallX11ErrorHandlers(DisplayLost handler) {
    on_lost = std::move(handler);
    XSetIOErrorHandler(OnIoError);
    XSetErrorHandler(OnProtocolError);
}

}  // namespace host
