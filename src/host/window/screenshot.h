// F12's screenshots: the frame the window shows, as an indexed PNG under the first free name
// intro-NNNN.png in a folder.
#pragma once

#include <string>

#include "host/shared/frame_image.h"

namespace host {

// Writes `image` into `directory` (the current folder when empty), making it when missing.
// Returns the line to show the user: where it went, or why it could not be written.
std::string SaveScreenshot(const FrameImage& image, const std::string& directory);

}  // namespace host
