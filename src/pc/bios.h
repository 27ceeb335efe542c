// The BIOS: its interrupt handlers (timer tick, IRQ stubs), the tick count at 0040:006Ch,
// video mode set and teletype output, the keyboard read and the timed wait.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

// Ticks in a day: the count at 0040:006Ch wraps here and sets the rollover byte.
constexpr uint32_t kTicksPerDay = 0x1800B0;

class Bios {
  public:
    explicit Bios(Machine& machine);

    void SetVideoMode(uint8_t mode);
    // Teletype output of one character to the text screen (INT 10h AH=0Eh).
    void Teletype(char c);
    uint16_t ReadKey();
    bool KeyAvailable();
    void Wait(uint32_t microseconds);

    uint32_t TickCount() const { return tick_count_; }
    bool Rollover() const { return rollover_; }
    // The body of the INT 08h handler: one tick of the time of day.
    void Tick();

  private:
    Machine& machine_;
    uint32_t tick_count_ = 0;
    bool rollover_ = false;
};

}  // namespace pc
