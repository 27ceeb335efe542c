// The landscape's depth-row tables, as drawn up by hand: the far rows bunch near the horizon,
// the near ones fan out towards the bottom of the screen.
#include "intro/assets/landscape_tables.h"

namespace intro {

const std::array<uint8_t, LandscapeRows> RowOffset = {
    9, 6, 3, 0, 0, 0, 0, 0, 0, 0, 1, 3, 6, 10, 15, 20, 25, 30, 40, 48, 70, 94, 170,
};

// From k = 6 on, 20 + 25 * (k - 6); the first six are flattened by hand.
const std::array<uint16_t, LandscapeRows> RowScale = {
    2,   4,   5,   6,   7,   12,  20,  45,  70,  95,  120, 145,
    170, 195, 220, 245, 270, 295, 320, 345, 370, 395, 420,
};

}  // namespace intro
