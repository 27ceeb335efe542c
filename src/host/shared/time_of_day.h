// The PC's clock at power-on, for a run without --seed: the host's local time of day.
#pragma once

#include <cstdint>

namespace host {

// The BIOS tick count of the host's local time of day now.
uint32_t RealTimeOfDay();

}  // namespace host
