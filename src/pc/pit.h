// The 8253 programmable interval timer, channel 0: mode 3 square wave driving IRQ 0.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr uint64_t kPitHz = 1'193'182;

class Pit : public TimedDevice {
  public:
    explicit Pit(Machine& machine);
    void Reset();

    void Advance(Time now) override;
    Time NextEvent() const override { return next_irq_time_; }

    // The count as a read at `now` would see it (unlatched).
    uint16_t CountAt(Time now) const;
    uint32_t Reload() const { return reload_; }

  private:
    uint8_t ReadData();
    void WriteData(uint8_t value);
    void WriteControl(uint8_t value);
    void StartCounting(uint32_t reload);
    void ScheduleIrq();

    Machine& machine_;
    uint32_t reload_ = 65536;  // 1..65536; a written 0 stands for 65536
    bool counting_ = true;
    uint64_t start_clock_ = 0;  // PIT clock at which the current count was loaded
    uint64_t next_irq_clock_ = 0;
    Time next_irq_time_ = kNever;
    uint8_t low_byte_ = 0;  // first byte of a count being written
    bool expect_high_ = false;
    bool latched_ = false;
    uint16_t latch_ = 0;
    bool read_high_ = false;  // the next read gives the MSB
};

}  // namespace pc
