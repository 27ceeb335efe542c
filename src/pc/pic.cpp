// 8259A pair: fixed priority 0, 1, 8..15, 3..7; non-specific EOI; edge-triggered requests.
#include "pc/pic.h"

#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint16_t kMasterCommand = 0x20;
constexpr uint16_t kMasterData = 0x21;
constexpr uint16_t kSlaveCommand = 0xA0;
constexpr uint16_t kSlaveData = 0xA1;
constexpr int kCascadeInput = 2;
constexpr uint8_t kNonSpecificEoi = 0x20;

int LowestBit(uint8_t bits) {
    for (int i = 0; i < 8; ++i) {
        if (bits & (1u << i)) return i;
    }
    return -1;
}

}  // namespace

Pic::Pic(Machine& machine) : machine_(machine) {
    Reset();
}

void Pic::Reset() {
    // As the BIOS leaves them: vectors 08h and 70h, everything unmasked.
    chips_[0] = Chip{};
    chips_[1] = Chip{};
    chips_[0].vector_base = 0x08;
    chips_[1].vector_base = 0x70;
}

void Pic::MapPorts(Machine& machine, Pic& pic) {
    PortHandler handler;
    handler.context = &pic;
    handler.device = "the interrupt controllers";
    handler.read = [](void* c, uint16_t port) -> uint8_t {
        Pic& p = *static_cast<Pic*>(c);
        const int chip = port >= kSlaveCommand ? 1 : 0;
        return (port & 1) ? p.chips_[chip].imr : p.ReadCommand(chip);
    };
    handler.write = [](void* c, uint16_t port, uint8_t value) {
        Pic& p = *static_cast<Pic*>(c);
        const int chip = port >= kSlaveCommand ? 1 : 0;
        if (port & 1) {
            p.WriteData(chip, value);
        } else {
            p.WriteCommand(chip, value);
        }
    };
    machine.MapPorts(kMasterCommand, 1, handler);
    machine.MapPorts(kMasterData, 1, handler);
    machine.MapPorts(kSlaveCommand, 1, handler);
    machine.MapPorts(kSlaveData, 1, handler);
}

void Pic::RaiseLine(int irq) {
    Chip& chip = chips_[irq >> 3];
    const uint8_t bit = static_cast<uint8_t>(1u << (irq & 7));
    IrqCounts& counts = machine_.Counting().irqs[irq & 15];
    ++counts.raised;
    if (chip.irr & bit) ++counts.merged;
    chip.irr = static_cast<uint8_t>(chip.irr | bit);
    Changed();
}

int Pic::ChipCandidate(const Chip& chip) {
    const int request = LowestBit(static_cast<uint8_t>(chip.irr & ~chip.imr));
    if (request < 0) return -1;
    const int serving = LowestBit(chip.isr);
    return (serving < 0 || request < serving) ? request : -1;
}

int Pic::PendingIrq() const {
    const Chip& master = chips_[0];
    const int slave = ChipCandidate(chips_[1]);
    // On an AT the master's input 2 is wired to the slave alone: no device request stands
    // there, only the slave's own.
    uint8_t requests = static_cast<uint8_t>(master.irr & ~master.imr & ~(1u << kCascadeInput));
    // A slave request shows at the master's cascade input; it is judged against the slave's
    // own in-service bits, and against the master's higher levels (0 and 1).
    if (slave >= 0 && !(master.imr & (1u << kCascadeInput))) {
        requests = static_cast<uint8_t>(requests | (1u << kCascadeInput));
    }
    const int request = LowestBit(requests);
    if (request < 0) return -1;
    const int serving = LowestBit(static_cast<uint8_t>(master.isr & ~(1u << kCascadeInput)));
    if (request == kCascadeInput) {
        if (serving >= 0 && serving < kCascadeInput) return -1;
        // A master request of level 0 or 1 may still be waiting below the cascade's bit.
        return 8 + slave;
    }
    if (serving >= 0 && serving <= request) return -1;
    if ((master.isr & (1u << kCascadeInput)) && request > kCascadeInput) return -1;
    return request;
}

uint8_t Pic::Acknowledge(int irq) {
    Chip& chip = chips_[irq >> 3];
    const uint8_t bit = static_cast<uint8_t>(1u << (irq & 7));
    chip.irr = static_cast<uint8_t>(chip.irr & ~bit);
    chip.isr = static_cast<uint8_t>(chip.isr | bit);
    if (irq >= 8) chips_[0].isr = static_cast<uint8_t>(chips_[0].isr | (1u << kCascadeInput));
    return static_cast<uint8_t>(chip.vector_base + (irq & 7));
}

uint8_t Pic::ReadCommand(int chip) const {
    return chips_[chip].read_isr ? chips_[chip].isr : chips_[chip].irr;
}

void Pic::WriteCommand(int index, uint8_t value) {
    Chip& chip = chips_[index];
    if (value & 0x10) {  // ICW1: start of initialisation
        chip.init_step = 1;
        chip.expect_icw4 = value & 0x01;
        chip.isr = 0;
        chip.imr = 0;
        return;
    }
    if ((value & 0x18) == 0x08) {  // OCW3
        if (value & 0x02) chip.read_isr = value & 0x01;
        return;
    }
    // OCW2: the show only sends the non-specific EOI; a specific one clears its own level.
    if (value == kNonSpecificEoi) {
        const int serving = LowestBit(chip.isr);
        if (serving >= 0) chip.isr = static_cast<uint8_t>(chip.isr & ~(1u << serving));
    } else if ((value & 0xE0) == 0x60) {
        chip.isr = static_cast<uint8_t>(chip.isr & ~(1u << (value & 7)));
    }
    Changed();
}

void Pic::WriteData(int index, uint8_t value) {
    Chip& chip = chips_[index];
    switch (chip.init_step) {
        case 1:
            chip.vector_base = static_cast<uint8_t>(value & 0xF8);
            chip.init_step = 2;
            return;
        case 2:
            chip.init_step = chip.expect_icw4 ? 3 : 0;
            return;
        case 3:
            chip.init_step = 0;
            return;
        default:
            chip.imr = value;
            Changed();
    }
}

void Pic::Changed() {
    machine_.InterruptLineChanged();
}

}  // namespace pc
