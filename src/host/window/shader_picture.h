// The frame drawn by OpenGL 2 directly: one texture of the frame, one pass of a "sharp
// bilinear" shader into the window, as cheap as a picture of this size can be drawn.
#pragma once

#include <memory>
#include <string>

#include "host/window/window_picture.h"

namespace host {

// Needs a window made with SDL_WINDOW_OPENGL. Nothing, with the reason in `why_not`, when the
// system has no OpenGL 2 for it, or only a software one and `software` is false.
std::unique_ptr<WindowPicture> MakeShaderPicture(SDL_Window* window, bool software,
                                                 std::string& why_not);

}  // namespace host
