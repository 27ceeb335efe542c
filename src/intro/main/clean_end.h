// The one way the show ends early: when the heap cannot give what an effect asks for.
#pragma once

#include <cstdint>

namespace intro {

// Puts back the timer interrupt, returns to text mode, stops the sound card if one was
// chosen, says why on standard error and ends the program with a non-zero code.
[[noreturn]] void EndForLackOfMemory(uint32_t bytes);

}  // namespace intro
