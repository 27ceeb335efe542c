// A window manager that can make windows fullscreen says so on the root window: it names its
// own window in _NET_SUPPORTING_WM_CHECK (EWMH). Without one, X does what its clients ask, so
// the window itself can cover the screen.
#include "host/window/fullscreen.h"

#include <SDL.h>

#include "host/window/window_manager.h"

namespace host {

Fullscreen::Fullscreen(SDL_Window* window)
    : window_(window), by_hand_(X11WithoutWindowManager(window)) {}

bool Fullscreen::On() const {
    if (by_hand_) return on_by_hand_;
    return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Fullscreen::Set(bool on) {
    if (on == On()) return;
    if (!by_hand_) {
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    if (on) {
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) != 0) return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowBordered(window_, SDL_TRUE);
    }
    on_by_hand_ = on;
}

}  // namespace host
