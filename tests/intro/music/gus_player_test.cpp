// The player's start and stop on the modelled PC: the vector and masks it takes and gives back,
// timer 1 through the hooked vector, the handler's acknowledgements, and a missing card.
#include "intro/music/gus_player.h"

#include <utility>

#include "intro/music/gf1.h"
#include "intro/music/sequencer.h"
#include "intro/music/tempo.h"
#include "pc/gus.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

using namespace intro;

constexpr pc::Time Microsecond = 1'000;
constexpr pc::Time Second = pc::kNanosecondsPerSecond;
// Timer 1's first interrupt comes a whole period after the start; half a period more puts
// the end of a wait well clear of an interrupt.
constexpr pc::Time Margin = 200 * Microsecond;

constexpr uint16_t IrqStatusPort = 0x226;
constexpr uint16_t AdlibStatusPort = 0x228;  // bit 6: timer 1 has run out

void Untouched() {}

class GusPlayerTest : public testing_support::MachineTest {
  protected:
    GusPlayerTest() : MachineTest(testing_support::CardAt220Config()) {
        ResetGusPlayer();
        ResetSequencer();
    }

    void RunFor(pc::Time time) { machine.WaitUntil(machine.Now() + time); }
    void SetMasks(uint8_t master, uint8_t slave) {
        pc::OutPort(0x21, master);
        pc::OutPort(0xA1, slave);
    }
    uint8_t MasterMask() { return machine.pic().Mask(0); }
    uint8_t SlaveMask() { return machine.pic().Mask(1); }
    pc::Gus& Card() { return *machine.gus(); }
};

TEST_F(GusPlayerTest, EachIrqOfTheTableTakesItsVectorAndOneMaskBitAndTicks2500ASecond) {
    struct Case {
        uint8_t irq;
        uint8_t vector;
        uint8_t master_before, slave_before;
        uint8_t master_playing, slave_playing;
    } cases[] = {
        // The bus's IRQ 2 is IRQ 9 of the second controller, which the BIOS leaves open and
        // sends on to INT 0Ah; the player clears the first controller's bit 2.
        {2, 0x0A, 0xFF, 0xFD, 0xFB, 0xFD},
        {3, 0x0B, 0xFF, 0xFF, 0xF7, 0xFF},
        {5, 0x0D, 0xFF, 0xFF, 0xDF, 0xFF},
        {7, 0x0F, 0xFF, 0xFF, 0x7F, 0xFF},
        // The second controller's lines reach the processor through the first's bit 2.
        {11, 0x73, 0xFB, 0xFF, 0xFB, 0xF7},
        {12, 0x74, 0xFB, 0xFF, 0xFB, 0xEF},
        {15, 0x77, 0xFB, 0xFF, 0xFB, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.irq);
        ResetGusPlayer();
        pc::SetInterruptVector(c.vector, Untouched);
        SetMasks(c.master_before, c.slave_before);

        GusInit(0x220, c.irq);
        TempoStep = 1;  // the accumulator counts the interrupts
        GusStart();
        EXPECT_EQ(pc::GetInterruptVector(c.vector), GusTimerHandler);
        EXPECT_EQ(MasterMask(), c.master_playing);
        EXPECT_EQ(SlaveMask(), c.slave_playing);

        RunFor(Second + Margin);
        EXPECT_EQ(TempoAccumulator, 2500);

        GusStop();
        EXPECT_EQ(pc::GetInterruptVector(c.vector), Untouched);
        EXPECT_EQ(MasterMask(), c.master_before);
        EXPECT_EQ(SlaveMask(), c.slave_before);
        RunFor(Second / 10);
        EXPECT_EQ(TempoAccumulator, 2500);
    }
}

TEST_F(GusPlayerTest, StopLeavesTimer1StoppedAndAllVoicesStoppedAtVolumeZero) {
    GusInit(0x220, 5);
    GusStart();
    // Voices left sounding, as the sequencer leaves them; written with interrupts off, as
    // its own writes run inside the handler.
    pc::DisableInterrupts();
    for (uint8_t voice = 0; voice < pc::Gus::kVoices; ++voice) {
        Gf1SelectVoice(voice);
        Gf1Write16(Gf1CurrentVolume, 0xE000);
        Gf1Write8(Gf1VoiceControl, Gf1VoiceRunLooped);
    }
    pc::EnableInterrupts();
    RunFor(Second / 10);

    GusStop();
    EXPECT_TRUE(PlayerInitialised);
    for (int voice = 0; voice < pc::Gus::kVoices; ++voice) {
        EXPECT_EQ(Card().Voice(voice).control & 3, 3) << voice;
        EXPECT_EQ(Card().Voice(voice).volume, 0) << voice;
    }
    // With its interrupt enabled again, a running timer 1 would show within 400 us.
    Gf1Write8(Gf1TimerControl, Gf1Timer1Irq);
    RunFor(Second / 100);
    EXPECT_EQ(pc::InPort(AdlibStatusPort), 0);
    EXPECT_EQ(pc::InPort(IrqStatusPort) & Gf1Timer1Irq, 0);
}

TEST_F(GusPlayerTest, WithoutAStartStopWritesBackNoVectorAndNoMasks) {
    struct Case {
        uint8_t irq;
        bool start;
    } cases[] = {
        {0, true},   // no latch code: the card is reset and nothing is started
        {4, true},   // an IRQ the card has no latch for
        {5, false},  // a good IRQ, but GusStart never called
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.irq);
        ResetGusPlayer();
        for (const IrqLatch& entry : IrqLatchTable)
            pc::SetInterruptVector(entry.vector, Untouched);
        SetMasks(0xFF, 0xFF);

        GusInit(0x220, c.irq);
        EXPECT_EQ(Card().ActiveVoices(), 16);
        TempoStep = 1;
        if (c.start) GusStart();
        for (const IrqLatch& entry : IrqLatchTable)
            EXPECT_EQ(pc::GetInterruptVector(entry.vector), Untouched);
        EXPECT_EQ(MasterMask(), 0xFF);
        EXPECT_EQ(SlaveMask(), 0xFF);
        RunFor(Second / 10);
        EXPECT_EQ(pc::InPort(AdlibStatusPort), 0);  // timer 1 never ran
        EXPECT_EQ(TempoAccumulator, 0);

        // Masks changed meanwhile by someone else are not overwritten with anything.
        SetMasks(0x12, 0x34);
        GusStop();
        EXPECT_EQ(MasterMask(), 0x12);
        EXPECT_EQ(SlaveMask(), 0x34);
        EXPECT_EQ(pc::GetInterruptVector(0x0D), Untouched);
    }
}

TEST_F(GusPlayerTest, StopBeforeInitTouchesNothing) {
    GusStop();
    EXPECT_FALSE(PlayerInitialised);
    EXPECT_EQ(Card().ActiveVoices(), 14);  // as at power-on
}

TEST_F(GusPlayerTest, AVoiceInterruptOnlyClearsItsSource) {
    GusInit(0x220, 5);
    TempoStep = 1;
    GusStart();
    // Before timer 1's first interrupt: voice 7 runs once through 16 bytes with its wave
    // interrupt enabled, so the card interrupts with bit 5 of its status and not bit 2.
    pc::DisableInterrupts();
    Gf1SelectVoice(7);
    Gf1WriteAddress(Gf1CurrentHigh, 0, 0);
    Gf1WriteAddress(Gf1EndHigh, 16, 0);
    Gf1Write16(Gf1FrequencyControl, 0xFFFE);
    Gf1Write8(Gf1VoiceControl, 0x20);
    pc::EnableInterrupts();
    RunFor(100 * Microsecond);
    // The card brings its voices up to date when it is next accessed: this read finds the
    // voice interrupt, and the card interrupts right after it.
    EXPECT_EQ(pc::InPort(IrqStatusPort), 0x20);

    EXPECT_EQ(Card().Voice(7).control & 0x80, 0);  // the handler read 8Fh
    EXPECT_EQ(pc::InPort(IrqStatusPort), 0);
    EXPECT_EQ(TempoAccumulator, 0);
    // The line is free again, so timer 1 still gets through.
    RunFor(Second);
    EXPECT_EQ(TempoAccumulator, 2500);
}

// The card handler plays its ticks with interrupts enabled, and a slower handler of higher
// priority can hold a tick up until timer 1 has run out again, and again: the card then
// interrupts inside that handler, and those entries find a tick at work. Every expiry must
// still be counted and every carry played, once.
bool InCardHandler = false;
int NestedCardEntries = 0;

void WatchedCardHandler() {
    const bool nested = std::exchange(InCardHandler, true);
    if (nested) ++NestedCardEntries;
    GusTimerHandler();
    InCardHandler = nested;
}

void SlowClockHandler() {
    pc::OutPort(0x20, 0x20);
    if (!InCardHandler) return;
    pc::EnableInterrupts();
    // 450 us, longer than timer 1's period.
    for (int i = 0; i < 450; ++i)
        pc::InPort(IrqStatusPort);
}

TEST_F(GusPlayerTest, ATickHeldUpLosesNoExpiryAndPlaysEveryCarryOnce) {
    InCardHandler = false;
    NestedCardEntries = 0;
    GusInit(0x220, 5);
    // A carry at every expiry but the first, and no row ever read: TickCounter counts ticks.
    Speed = 0xFFFF;
    TempoStep = 0xFFFF;
    GusStart();
    const pc::Time start = machine.Now();
    pc::SetInterruptVector(0x0D, WatchedCardHandler);
    pc::SetInterruptVector(0x08, SlowClockHandler);
    // The PIT at 1193182 / 997 Hz, so its interrupts fall at every point of a tick.
    pc::OutPort(0x43, 0x36);
    pc::OutPort(0x40, static_cast<uint8_t>(997 & 0xFF));
    pc::OutPort(0x40, static_cast<uint8_t>(997 >> 8));
    machine.WaitUntil(start + 4 * Second);
    EXPECT_GT(NestedCardEntries, 400);

    // The slow clock quiet again, so that the count can be read between two expiries: 12500
    // of them in five seconds.
    SetMasks(0x01, 0x00);
    machine.WaitUntil(start + 5 * Second + Margin);
    EXPECT_EQ(TickCounter, 12500 - 1);
}

TEST_F(GusPlayerTest, NoCardAtThePortMeansNoInterruptAndNothingBreaks) {
    SetMasks(0xFF, 0xFF);
    const pc::InterruptHandler bios = pc::GetInterruptVector(0x0D);
    GusInit(0x240, 5);  // the card is at 220h
    TempoStep = 1;
    GusStart();
    RunFor(Second);
    EXPECT_EQ(TempoAccumulator, 0);
    EXPECT_EQ(Card().ActiveVoices(), 14);  // never reset: nothing reached it
    GusStop();
    EXPECT_EQ(MasterMask(), 0xFF);
    EXPECT_EQ(pc::GetInterruptVector(0x0D), bios);
}

}  // namespace
