// The picture show: the side picture drawn in down the left of the screen one row a frame,
// then two colour ramps for the object with the echo trail that follows.
#pragma once

#include <cstdint>

namespace intro {

// Copies the 100 x 200 picture `pixels` to columns 0 to 99, one row per frame. Rows 20 to
// 46 take only their first 50 pixels, leaving the left end of the logo beside them.
void CopySidePicture(const uint8_t* pixels);

// Expects the logo reveal's screen: the logo in rows 0 to 49, colour 85 below it.
void RunPictureShow();

}  // namespace intro
