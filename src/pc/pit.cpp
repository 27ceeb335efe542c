// 8253 channel 0 in mode 3: the count steps down by two per clock, twice a period, and IRQ 0
// comes on each rising edge of OUT, one full period after the count was loaded.
#include "pc/pit.h"

#include "pc/pic.h"

namespace pc {
namespace {

constexpr uint16_t kChannel0 = 0x40;
constexpr uint16_t kControl = 0x43;

constexpr TickClock kPitClock(kPitHz);

}  // namespace

Pit::Pit(Machine& machine) : machine_(machine) {
    PortHandler handler;
    handler.context = this;
    handler.device = "the timer";
    handler.read = [](void* c, uint16_t port) -> uint8_t {
        return port == kChannel0 ? static_cast<Pit*>(c)->ReadData() : 0xFF;
    };
    handler.write = [](void* c, uint16_t port, uint8_t value) {
        Pit& pit = *static_cast<Pit*>(c);
        if (port == kChannel0) pit.WriteData(value);
        if (port == kControl) pit.WriteControl(value);
    };
    machine.MapPorts(kChannel0, 1, handler);
    machine.MapPorts(kControl, 1, handler);
    Reset();
}

void Pit::Reset() {
    // The BIOS leaves channel 0 in mode 3 with 65536: 18.2065 interrupts a second.
    low_byte_ = 0;
    expect_high_ = false;
    latched_ = false;
    read_high_ = false;
    StartCounting(65536);
}

void Pit::StartCounting(uint32_t reload) {
    reload_ = reload;
    counting_ = true;
    // The new count is loaded on the next input clock.
    start_clock_ = kPitClock.TicksAt(machine_.Now()) + 1;
    next_irq_clock_ = start_clock_ + reload_;
    ScheduleIrq();
}

void Pit::ScheduleIrq() {
    next_irq_time_ = counting_ ? kPitClock.TimeOfTick(next_irq_clock_) : kNever;
    machine_.Reschedule();
}

void Pit::Advance(Time now) {
    if (!counting_) return;
    const uint64_t clock = kPitClock.TicksAt(now);
    if (clock < next_irq_clock_) return;
    // Several periods may have passed in one long wait; the PIC keeps only one request.
    const uint64_t periods = (clock - next_irq_clock_) / reload_;
    next_irq_clock_ += periods * reload_ + reload_;
    machine_.pic().RaiseLine(0);
    IrqCounts& counts = machine_.Counting().irqs[0];
    counts.raised += static_cast<uint32_t>(periods);
    counts.merged += static_cast<uint32_t>(periods);
    ScheduleIrq();
}

uint16_t Pit::CountAt(Time now) const {
    const uint64_t clock = kPitClock.TicksAt(now);
    if (!counting_ || clock < start_clock_) return static_cast<uint16_t>(reload_);
    // Each half period the counter reloads (an odd count as one less) and steps by two.
    const uint32_t even = reload_ & ~1u;
    const uint64_t elapsed = (clock - start_clock_) % reload_;
    const uint32_t high_half = (reload_ + 1) / 2;
    const uint64_t phase = elapsed < high_half ? elapsed : elapsed - high_half;
    return static_cast<uint16_t>(even - 2 * phase);
}

uint8_t Pit::ReadData() {
    const uint16_t value = latched_ ? latch_ : CountAt(machine_.Now());
    const uint8_t byte =
        read_high_ ? static_cast<uint8_t>(value >> 8) : static_cast<uint8_t>(value);
    if (read_high_) latched_ = false;
    read_high_ = !read_high_;
    return byte;
}

void Pit::WriteData(uint8_t value) {
    if (!expect_high_) {
        low_byte_ = value;
        expect_high_ = true;
        return;
    }
    expect_high_ = false;
    const uint32_t count = static_cast<uint32_t>(low_byte_ | (value << 8));
    StartCounting(count == 0 ? 65536 : count);
}

void Pit::WriteControl(uint8_t value) {
    if ((value >> 6) != 0) return;  // channels 1 and 2 and read-back are not modelled
    if ((value & 0x30) == 0) {
        // Counter latch: ignored while an earlier latch has not been read out.
        if (!latched_) {
            latch_ = CountAt(machine_.Now());
            latched_ = true;
            read_high_ = false;
        }
        return;
    }
    // A mode word stops the counter until the whole new count has been written.
    counting_ = false;
    expect_high_ = false;
    read_high_ = false;
    latched_ = false;
    ScheduleIrq();
}

}  // namespace pc
