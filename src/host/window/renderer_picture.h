// The frame drawn through SDL's renderer, for systems without OpenGL 2 (or when the user picks
// a renderer with SDL_RENDER_DRIVER): the whole-factor step into a render target, then the
// linear one.
#pragma once

#include <memory>
#include <string>

#include "host/window/window_picture.h"

namespace host {

// Nothing, with the reason in `error`, when SDL has no renderer for the window at all.
std::unique_ptr<WindowPicture> MakeRendererPicture(SDL_Window* window, std::string& error);

}  // namespace host
