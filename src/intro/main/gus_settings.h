// The three questions about the sound card, asked on the text console at start.
#pragma once

#include <cstdint>

namespace intro {

extern bool GusPresent;
extern uint16_t GusPort;
extern uint16_t GusIrq;

// One key per answer, read without echo and written back; no answer is rejected.
void AskGusSettings();

}  // namespace intro
