// The maze walk's palette: the stone, cobble and ceiling shades of the textures, and the
// green ramp of the credits' font.
#pragma once

#include "intro/display/palette.h"

namespace intro {

// Not const: the walk blacks out entry 254, the background of the font's glyph cells, so the
// credits stand on the black band below the view.
extern Palette MazePalette;

}  // namespace intro
