// What an X display's window manager does with our window, and what we do where it does
// nothing. A manager that owns the display (SubstructureRedirect on the root window) maps a
// window only when it chooses to: while it is still starting, stuck, or never, the window
// stays unmapped, and SDL's own SDL_ShowWindow waits for its MapNotify without end. So the
// window is made hidden and mapped here, with a bound on the wait.
#pragma once

#include <chrono>
#include <functional>

struct SDL_Window;

namespace host {

// On X, true when no window manager names itself on the root window (EWMH's
// _NET_SUPPORTING_WM_CHECK): there X does what its clients ask at once, and no one but the
// program makes a window fullscreen or gives it the keyboard.
bool X11WithoutWindowManager(SDL_Window* window);

// Maps the hidden `window` and waits until it is shown, for up to `bound`, or until `stop`
// says to wait no more. True once shown; false leaves it mapped as asked, so it shows (and
// SDL hears of it) whenever the manager gets to it. Elsewhere than on X, SDL_ShowWindow.
bool ShowWindowWithin(SDL_Window* window, std::chrono::milliseconds bound,
                      const std::function<bool()>& stop);

}  // namespace host
