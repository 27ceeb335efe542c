// BIOS services and default interrupt handlers, as the handlers a real BIOS leaves in the
// vector table: the timer tick, EOI stubs for the other lines, and IRQ 9 sent on to INT 0Ah.
#include "pc/bios.h"

#include "pc/keyboard.h"
#include "pc/vga.h"

namespace pc {
namespace {

constexpr uint16_t kMasterCommand = 0x20;
constexpr uint16_t kSlaveCommand = 0xA0;
constexpr uint8_t kEoi = 0x20;
constexpr uint8_t kTextAttribute = 0x07;

void IretStub() {}

void TimerTick() {
    Machine& m = Machine::Current();
    m.bios().Tick();
    m.CallAsInterrupt(m.Vector(0x1C));
    m.Out(kMasterCommand, kEoi);
}

void MasterEoiStub() {
    Machine::Current().Out(kMasterCommand, kEoi);
}

void SlaveEoiStub() {
    Machine& m = Machine::Current();
    m.Out(kSlaveCommand, kEoi);
    m.Out(kMasterCommand, kEoi);
}

// IRQ 2 of the PC bus arrives as IRQ 9 on an AT; the BIOS sends it on to INT 0Ah, whose
// handler sends the master its EOI.
void Irq9Redirect() {
    Machine& m = Machine::Current();
    m.Out(kSlaveCommand, kEoi);
    m.CallAsInterrupt(m.Vector(0x0A));
}

}  // namespace

Bios::Bios(Machine& machine) : machine_(machine) {
    for (int v = 0; v < 256; ++v)
        machine.SetVector(static_cast<uint8_t>(v), IretStub);
    machine.SetVector(0x08, TimerTick);
    for (uint8_t v = 0x09; v <= 0x0F; ++v)
        machine.SetVector(v, MasterEoiStub);
    for (uint8_t v = 0x70; v <= 0x77; ++v)
        machine.SetVector(v, SlaveEoiStub);
    machine.SetVector(0x71, Irq9Redirect);
    tick_count_ = machine.Config().time_of_day % kTicksPerDay;
}

void Bios::Tick() {
    if (++tick_count_ >= kTicksPerDay) {
        tick_count_ = 0;
        rollover_ = true;
    }
}

void Bios::SetVideoMode(uint8_t mode) {
    machine_.vga().SetMode(mode);
}

void Bios::Teletype(char c) {
    Vga& vga = machine_.vga();
    int column = vga.CursorColumn(), row = vga.CursorRow();
    switch (c) {
        case '\r':
            column = 0;
            break;
        case '\n':
            ++row;
            break;
        case '\b':
            if (column > 0) --column;
            break;
        case '\a':
            break;
        default:
            vga.TextCell(column, row) =
                static_cast<uint16_t>(kTextAttribute << 8 | static_cast<uint8_t>(c));
            if (++column == kTextColumns) {
                column = 0;
                ++row;
            }
    }
    if (row == kTextRows) {
        auto& text = vga.TextBuffer();
        std::copy(text.begin() + kTextColumns, text.end(), text.begin());
        std::fill(text.end() - kTextColumns, text.end(), static_cast<uint16_t>(0x0720));
        row = kTextRows - 1;
    }
    vga.SetCursor(column, row);
}

uint16_t Bios::ReadKey() {
    Keyboard& keyboard = machine_.keyboard();
    while (!keyboard.Available()) {
        auto& wait = machine_.Hooks().key_wait;
        if (wait && !wait()) throw NoKeysLeft{};
        // The BIOS loops until the keyboard interrupt fills its buffer; time goes on.
        if (!keyboard.Available()) machine_.WaitUntil(machine_.Now() + 1'000'000);
    }
    return keyboard.Pop();
}

bool Bios::KeyAvailable() {
    return machine_.keyboard().Available();
}

void Bios::Wait(uint32_t microseconds) {
    machine_.WaitUntil(machine_.Now() + static_cast<Time>(microseconds) * 1000);
}

}  // namespace pc
