// The frame timer. The PIT is measured against the retrace, then re-loaded from inside each
// interrupt just after the retrace begins, so the next interrupt lands about 2.5 % of a frame
// before the next retrace: late enough to wait little, early enough to catch its start.
#include "intro/display/frame_timer.h"

#include "intro/display/interrupt_controller.h"
#include "intro/display/vga.h"
#include "pc/platform.h"

namespace intro {

uint16_t FrameCount = 0;
FrameProc FrameCallback = NoFrameAction;
FrameProc AfterFrameCallback = NoFrameAction;
uint16_t TimerReload = 0;
uint16_t FramePeriod = 0;
uint16_t ClockAccumulator = 0;
bool TimerActive = false;

namespace {

constexpr uint16_t PitChannel0 = 0x40;
constexpr uint16_t PitControl = 0x43;
// Channel 0, low byte then high byte, mode 3 square wave, binary.
constexpr uint8_t PitMode3Channel0 = 0x36;
constexpr uint8_t PitLatchChannel0 = 0x00;
constexpr uint8_t TimerVector = 0x08;
// TimerReload is this fraction of the frame period, in 1/65536.
constexpr uint32_t ReloadFraction = 63897;

pc::InterruptHandler SavedTimerVector = nullptr;
bool FirstWaitDone = false;

void ProgramTimer(uint16_t count) {
    pc::OutPort(PitControl, PitMode3Channel0);
    pc::OutPort(PitChannel0, static_cast<uint8_t>(count));
    pc::OutPort(PitChannel0, static_cast<uint8_t>(count >> 8));
}

// Polls Input Status 1 while the retrace bit is set, and until it is set: each a loop of
// reads of 3DAh, which the bus takes as one call.
void WaitWhileRetrace() {
    pc::InPortUntil(InputStatus1, VerticalRetrace, 0);
}
void WaitUntilRetrace() {
    pc::InPortUntil(InputStatus1, VerticalRetrace, VerticalRetrace);
}

// Returns just after a vertical retrace has begun.
void WaitRetraceStart() {
    WaitWhileRetrace();
    WaitUntilRetrace();
}

}  // namespace

void CountFrame() {
    ++FrameCount;
}
void NoFrameAction() {}

void InstallFrameTimer() {
    FrameCallback = NoFrameAction;
    AfterFrameCallback = NoFrameAction;
    TimerActive = false;
    SavedTimerVector = pc::DosGetVector(TimerVector);
    pc::DosSetVector(TimerVector, FrameTimerHandler);
}

void MeasureFramePeriod() {
    pc::DisableInterrupts();
    WaitRetraceStart();
    ProgramTimer(0);  // 65536
    WaitRetraceStart();
    pc::OutPort(PitControl, PitLatchChannel0);
    const uint8_t low = pc::InPort(PitChannel0);
    const uint8_t high = pc::InPort(PitChannel0);
    const uint16_t count = static_cast<uint16_t>(low | high << 8);
    // In mode 3 the counter steps by two per clock.
    FramePeriod = static_cast<uint16_t>(static_cast<uint16_t>(0 - count) / 2);
    TimerReload = static_cast<uint16_t>((uint32_t{FramePeriod} * ReloadFraction) >> 16);
    pc::EnableInterrupts();
}

void StartFrameTimer() {
    uint16_t previous = static_cast<uint16_t>(TimerReload + 100);
    int tries = 0;
    // Until the second reading of a pair is no more than 2 below the first.
    while (static_cast<int16_t>(previous - TimerReload) > 2) {
        MeasureFramePeriod();
        previous = TimerReload;
        MeasureFramePeriod();
        if (tries == 100) break;
        ++tries;
    }
    ArmFrameTimer();
}

void ArmFrameTimer() {
    pc::DisableInterrupts();
    ProgramTimer(0);
    WaitRetraceStart();
    pc::OutPort(PicMasterCommand, EndOfInterrupt);
    ProgramTimer(TimerReload);
    TimerActive = true;
    pc::EnableInterrupts();
    ClockAccumulator = 0;
}

void FrameTimerHandler() {
    // The sound card's interrupt may come in during the waits below.
    pc::EnableInterrupts();
    pc::OutPort(PicMasterCommand, EndOfInterrupt);
    if (TimerActive) {
        WaitWhileRetrace();
        FrameCallback();
        WaitUntilRetrace();
        ProgramTimer(TimerReload);
        // The BIOS clock wants one tick per 65536 PIT clocks: chain to it whenever the sum
        // of the frames we ran passes another 65536. A frame is the whole measured period,
        // not the shorter reload: from one re-load to the next is exactly one retrace apart.
        const uint16_t sum = static_cast<uint16_t>(ClockAccumulator + FramePeriod);
        const bool wrapped = sum < ClockAccumulator;
        ClockAccumulator = sum;
        if (wrapped) pc::CallAsInterrupt(SavedTimerVector);
    } else {
        pc::CallAsInterrupt(SavedTimerVector);
    }
    AfterFrameCallback();
}

void WaitFrame() {
    // The main sequence calls this once before the timer is armed, when no frame would come.
    if (!FirstWaitDone) {
        FirstWaitDone = true;
        return;
    }
    while (FrameCount == 0)
        pc::Halt();
    --FrameCount;
}

void WaitNextFrame() {
    FrameCount = 0;
    while (FrameCount == 0)
        pc::Halt();
}

void RestoreTimerRate() {
    ProgramTimer(0xFFFF);
    TimerActive = false;
}

void RemoveFrameTimer() {
    RestoreTimerRate();
    if (SavedTimerVector) pc::DosSetVector(TimerVector, SavedTimerVector);
}

void ResetFrameTimer() {
    FrameCount = 0;
    FrameCallback = NoFrameAction;
    AfterFrameCallback = NoFrameAction;
    TimerReload = 0;
    FramePeriod = 0;
    ClockAccumulator = 0;
    TimerActive = false;
    SavedTimerVector = nullptr;
    FirstWaitDone = false;
}

}  // namespace intro
