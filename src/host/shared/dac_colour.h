// The VGA's DAC holds 6 bits a colour component; files and screens take 8. Full scale maps to
// full scale (63 to 255), so white stays white and every step lands on the nearest level.
#pragma once

#include <cstdint>

namespace host {

constexpr uint8_t DacTo8(uint8_t c) {
    return static_cast<uint8_t>((c & 0x3F) * 255 / 63);
}

}  // namespace host
