#include "host/window/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace host {
namespace {

// SDL's X display and the window's X id, or a null display off X.
::Display* X11Of(SDL_Window* window, ::Window& id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    id = info.info.x11.window;
    return info.info.x11.display;
}

constexpr std::chrono::milliseconds kAskAgain{500};

bool Shown(SDL_Window* window) {
    return SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN;
}

}  // namespace

bool X11WithoutWindowManager(SDL_Window* window) {
    ::Window id = 0;
    ::Display* display = X11Of(window, id);
    if (!display) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const bool named =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &left, &data) == Success &&
        type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return !named;
}

bool ShowWindowWithin(SDL_Window* window, std::chrono::milliseconds bound,
                      const std::function<bool()>& stop) {
    ::Window id = 0;
    ::Display* display = X11Of(window, id);
    if (!display) {
        SDL_ShowWindow(window);
        return true;
    }
    // SDL marks the window shown when its event pump meets the MapNotify; the events it reads
    // meanwhile (keys typed already) stay queued for the window's loop. The request is made
    // again every half second: a manager that is still starting may let the first go by, and
    // one that is managing the window already takes another as a no-op.
    const auto start = std::chrono::steady_clock::now();
    auto asked = start - kAskAgain;
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        if (now - asked >= kAskAgain) {
            XMapRaised(display, id);
            XFlush(display);
            asked = now;
        }
        SDL_PumpEvents();
        if (Shown(window)) break;
        if (now - start >= bound || (stop && stop())) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // As SDL_ShowWindow does: with no manager to give the window the keyboard, nobody would.
    if (X11WithoutWindowManager(window)) {
        XSetInputFocus(display, id, RevertToNone, CurrentTime);
        XFlush(display);
    }
    return true;
}

}  // namespace host
