// The two 8259 interrupt controllers as the show drives them: the frame timer and the sound
// card's handler both send their end-of-interrupt here, and the player sets the masks.
#pragma once

#include <cstdint>

namespace intro {

constexpr uint16_t PicMasterCommand = 0x20;
constexpr uint16_t PicMasterMask = 0x21;
constexpr uint16_t PicSlaveCommand = 0xA0;
constexpr uint16_t PicSlaveMask = 0xA1;
// Non-specific EOI: clears the highest level in service on that controller.
constexpr uint8_t EndOfInterrupt = 0x20;

}  // namespace intro
