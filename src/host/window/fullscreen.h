// Fullscreen and back, with or without a window manager. SDL asks the window manager to make a
// window fullscreen; on an X display with none (a bare Xvfb, a kiosk) nobody does, yet SDL
// takes the window for screen-sized and the picture comes out cropped. There the window is
// moved over the whole screen, and put back, by us.
#pragma once

#include <SDL_rect.h>

struct SDL_Window;

namespace host {

class Fullscreen {
  public:
    explicit Fullscreen(SDL_Window* window);

    bool On() const;
    void Set(bool on);

  private:
    SDL_Window* window_;
    bool by_hand_ = false;  // no window manager to ask
    bool on_by_hand_ = false;
    SDL_Rect windowed_{};  // where the window was before, to go back to
};

}  // namespace host
