// The two 8259A interrupt controllers of an AT, master at 20h and slave at A0h on its input 2.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

class Pic {
  public:
    explicit Pic(Machine& machine);
    void Reset();

    // A device's line went from low to high (edge-triggered): IRQ 0..15.
    void RaiseLine(int irq);

    // The highest-priority request that may be delivered now, or -1.
    int PendingIrq() const;
    // The CPU takes that request (INTA): its in-service bit is set, its request cleared.
    // Returns the vector to call.
    uint8_t Acknowledge(int irq);

    uint8_t Mask(int chip) const { return chips_[chip].imr; }
    uint8_t InService(int chip) const { return chips_[chip].isr; }
    uint8_t Requests(int chip) const { return chips_[chip].irr; }

    static void MapPorts(Machine& machine, Pic& pic);

  private:
    struct Chip {
        uint8_t irr = 0;
        uint8_t isr = 0;
        uint8_t imr = 0;
        uint8_t vector_base = 0;
        bool read_isr = false;  // OCW3: reads of the command port give ISR instead of IRR
        int init_step = 0;      // ICW sequence in progress
        bool expect_icw4 = false;
    };
    // The highest-priority request of a chip above everything it has in service, or -1.
    static int ChipCandidate(const Chip& chip);
    void WriteCommand(int chip, uint8_t value);
    void WriteData(int chip, uint8_t value);
    uint8_t ReadCommand(int chip) const;
    void Changed();

    Machine& machine_;
    Chip chips_[2];
};

}  // namespace pc
