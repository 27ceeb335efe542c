// The player's three operations and its interrupt handler. The card's timer 1 is the music's
// clock: it interrupts every 400 us, and the handler turns those interrupts into ticks.
#include "intro/music/gus_player.h"

#include <utility>

#include "intro/assets/module.h"
#include "intro/display/interrupt_controller.h"
#include "intro/music/gf1.h"
#include "intro/music/module_loader.h"
#include "intro/music/sequencer.h"
#include "intro/music/tempo.h"
#include "pc/platform.h"

namespace intro {

bool PlayerInitialised = false;

namespace {

// 256 - 251 = 5 steps of 80 us: one interrupt every 400 us, 2500 a second.
constexpr uint8_t Timer1Count = 251;
// Behind the timer control port, register 4 is the timer command at the timer data port.
constexpr uint8_t TimerCommandRegister = 4;
constexpr uint8_t StartTimer1 = 1;
constexpr uint8_t StopTimers = 0x20;  // neither start bit: both timers stop

// GusStop leaves the card latched to this line, whatever it played on.
constexpr uint8_t StopIrq = 11;

uint16_t BasePort = 0;
uint8_t IrqNumber = 0;

// What GusStart took, for GusStop to give back.
bool VectorHooked = false;
uint8_t HookedVector = 0;
pc::InterruptHandler SavedVector = nullptr;
uint16_t SavedMasks = 0;  // low byte from port 21h, high byte from port A1h

// The handler runs with interrupts enabled, so it can be entered again while an earlier
// entry is still at work with the card. A nested entry must not select a register between
// the select and the data of the one it interrupted, so it leaves the card alone and tells
// the outer entry, which looks at the card again before it lets go.
bool CardInUse = false;
bool InterruptDeferred = false;

void InitLayer(uint16_t port, uint8_t irq) {
    BasePort = port;
    Gf1SetPorts(port);
    IrqNumber = irq;
    PlayerInitialised = true;
    Gf1Reset(IrqNumber);
}

void WriteMasks(uint16_t masks) {
    pc::OutPort(PicMasterMask, static_cast<uint8_t>(masks));
    pc::OutPort(PicSlaveMask, static_cast<uint8_t>(masks >> 8));
}

void ServeCard() {
    bool carried = false;
    if (pc::InPort(Gf1Ports.irq_status) & Gf1Timer1Irq) {
        // Clearing the enable acknowledges timer 1; setting it again keeps it interrupting.
        Gf1Write8(Gf1TimerControl, 0);
        Gf1Write8(Gf1TimerControl, Gf1Timer1Irq);
        const uint16_t before = TempoAccumulator;
        TempoAccumulator = static_cast<uint16_t>(before + TempoStep);
        carried = TempoAccumulator < before;
    }
    // The card raises its line only when nothing was pending, so a voice interrupt left
    // standing would block every later one, the timer's included.
    Gf1Read8(Gf1IrqSource);
    if (carried) PlayerTick();
}

}  // namespace

void GusInit(uint16_t port, uint16_t irq) {
    InitLayer(port, static_cast<uint8_t>(irq));
    LoadModule({BuiltInModule, BuiltInModuleSize});
    PatchFirstLoop();
}

void GusStart() {
    if (!PlayerInitialised) return;
    const IrqLatch* entry = FindIrqLatch(IrqNumber);
    if (!entry) return;

    HookedVector = entry->vector;
    SavedVector = pc::GetInterruptVector(HookedVector);
    pc::SetInterruptVector(HookedVector, GusTimerHandler);
    VectorHooked = true;

    // One 16-bit mask for both controllers: bit n is IRQ n.
    SavedMasks = static_cast<uint16_t>(pc::InPort(PicMasterMask) | pc::InPort(PicSlaveMask) << 8);
    WriteMasks(static_cast<uint16_t>(SavedMasks & ~(1u << IrqNumber)));

    pc::DisableInterrupts();
    Gf1Write8(Gf1Timer1Count, Timer1Count);
    Gf1Write8(Gf1TimerControl, Gf1Timer1Irq);
    pc::OutPort(Gf1Ports.timer_control, TimerCommandRegister);
    pc::OutPort(Gf1Ports.timer_data, StartTimer1);
    pc::EnableInterrupts();
}

void GusStop() {
    // Before GusInit there is no base port: whatever lies at 0 + offset is no sound card.
    if (!PlayerInitialised) return;
    pc::OutPort(Gf1Ports.timer_data, StopTimers);
    if (std::exchange(VectorHooked, false)) {
        WriteMasks(SavedMasks);
        pc::SetInterruptVector(HookedVector, SavedVector);
    }
    InitLayer(BasePort, StopIrq);
}

void GusTimerHandler() {
    pc::EnableInterrupts();
    // Both controllers, whatever the line: one of the second controller needs both, and an
    // EOI to a controller with nothing in service does nothing.
    pc::OutPort(PicMasterCommand, EndOfInterrupt);
    pc::OutPort(PicSlaveCommand, EndOfInterrupt);

    if (CardInUse) {
        InterruptDeferred = true;
        return;
    }
    CardInUse = true;
    for (;;) {
        ServeCard();
        // The last look at the flag and letting go of the card must be one step.
        pc::DisableInterrupts();
        if (!std::exchange(InterruptDeferred, false)) break;
        pc::EnableInterrupts();
    }
    CardInUse = false;
}

void ResetGusPlayer() {
    PlayerInitialised = false;
    BasePort = 0;
    IrqNumber = 0;
    Gf1Ports = {};
    VectorHooked = false;
    HookedVector = 0;
    SavedVector = nullptr;
    SavedMasks = 0;
    CardInUse = false;
    InterruptDeferred = false;
    TempoStep = InitialTempoStep;
    TempoAccumulator = 0;
}

}  // namespace intro
