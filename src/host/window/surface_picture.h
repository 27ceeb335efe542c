// The frame scaled on the CPU into the window's own framebuffer (on X11, shared memory the
// server reads), for systems whose OpenGL is software: it would rasterise every pixel of the
// window through a shader on the CPU anyway, at many times the cost.
#pragma once

#include <memory>
#include <string>

#include "host/window/window_picture.h"

namespace host {

// Nothing, with the reason in `why_not`, when SDL gives the window no framebuffer.
std::unique_ptr<WindowPicture> MakeSurfacePicture(SDL_Window* window, std::string& why_not);

}  // namespace host
