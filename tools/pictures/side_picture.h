// The side picture: a fluted stone column wound with ivy, standing under the left end of the
// logo, drawn in row by row down the left of the screen by the picture show.
#pragma once

#include "pictures/title_picture.h"

namespace tools {

constexpr uint8_t SideBackground = 85;

// Built on the title picture, whose logo colours (entries 1 to 47) it shares and whose
// logo's left end it repeats in its top rows.
Picture MakeSidePicture(const Picture& title);

}  // namespace tools
