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

// The handler runs its ticks with interrupts enabled, so it is entered again while a tick is
// at work: every 400 us, and more often after a slower handler of higher priority has held
// the tick up. Each entry acknowledges its own expiry and adds its step (the register pairs
// keep it from falling inside one of the tick's), but only one entry plays ticks: a carry
// that comes meanwhile is owed, and the playing entry plays it after its own.
bool TickPlaying = false;
uint16_t TicksOwed = 0;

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

// Returns whether the tempo accumulator carried: a tick is due.
bool AcknowledgeCard() {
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
    return carried;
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
    // Interrupts stay off until timer 1 is acknowledged. Its pending bit is a flag, not a
    // count: while it stands, every further expiry is lost, and the frame timer's handler,
    // which would come in first, keeps the processor for up to 2 ms.
    // Both controllers, whatever the line: one of the second controller needs both, and an
    // EOI to a controller with nothing in service does nothing.
    pc::OutPort(PicMasterCommand, EndOfInterrupt);
    pc::OutPort(PicSlaveCommand, EndOfInterrupt);
    if (!AcknowledgeCard()) return;
    ++TicksOwed;
    if (TickPlaying) return;

    // What is owed is looked at with interrupts off, so no entry can add a tick between the
    // last look and letting go.
    TickPlaying = true;
    while (TicksOwed != 0) {
        --TicksOwed;
        pc::EnableInterrupts();
        PlayerTick();
        pc::DisableInterrupts();
    }
    TickPlaying = false;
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
    TickPlaying = false;
    TicksOwed = 0;
    TempoStep = InitialTempoStep;
    TempoAccumulator = 0;
}

}  // namespace intro
