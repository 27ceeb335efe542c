// F12's screenshots under the first free name intro-NNNN.png in a folder: the picture as the
// window shows it (4:3, RGB, at the window's size), or with Shift the frame's own pixels (an
// indexed PNG of 320 x 200, or 640 x 400 for text).
#pragma once

#include <optional>
#include <string>

#include "host/shared/frame_image.h"
#include "host/shared/scaling.h"

namespace host {

// The size a picture as shown is saved at when the window's is too small to say (minimised).
constexpr Size kDefaultScreenshotSize{1600, 1200};

// Writes `image` into `directory` (the current folder when empty), making it when missing: as
// shown, 4:3 at `shown` (its width and height, which AspectRect gives), or the frame's own
// pixels when `shown` is unset. Returns the line to show the user: which it saved and where,
// or why it could not be written.
std::string SaveScreenshot(const FrameImage& image, const std::string& directory,
                           std::optional<Size> shown = std::nullopt);

}  // namespace host
