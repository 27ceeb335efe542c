// The GF1 layer against the card model: the reset, register-pair addresses, card memory, and
// register accesses that an interrupt cannot split.
#include "intro/music/gf1.h"

#include "pc/gus.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

using namespace intro;

class Gf1Test : public testing_support::MachineTest {
  protected:
    Gf1Test() : MachineTest(testing_support::CardAt220Config()) { Gf1SetPorts(0x220); }
    pc::Gus& Card() { return *machine.gus(); }
};

TEST_F(Gf1Test, ResetStopsAndSilencesEveryVoiceAndCentresThePlayersSix) {
    // A card left playing: every voice running at full volume, looped, panned hard left.
    Gf1Write8(Gf1ResetRegister, 7);
    for (uint8_t voice = 0; voice < pc::Gus::kVoices; ++voice) {
        Gf1SelectVoice(voice);
        Gf1Write16(Gf1CurrentVolume, 0xFFF0);
        Gf1Write8(Gf1PanPosition, 0);
        Gf1Write8(Gf1VoiceControl, Gf1VoiceRunLooped);
        Gf1Write8(Gf1VolumeRampControl, 0);
    }

    Gf1Reset(5);

    EXPECT_EQ(Card().ActiveVoices(), 16);
    for (int voice = 0; voice < pc::Gus::kVoices; ++voice) {
        const pc::Gus::VoiceState state = Card().Voice(voice);
        EXPECT_EQ(state.control, Gf1VoiceStopped) << voice;
        EXPECT_EQ(state.volume, 0) << voice;
        EXPECT_EQ(state.ramp_control, 3) << voice;
        // Only the player's voices are panned; the rest keep what they had.
        EXPECT_EQ(state.pan, voice < PlayerVoices ? 7 : 0) << voice;
    }
    EXPECT_TRUE(pc::InterruptsEnabled());
}

TEST_F(Gf1Test, AddressPairTakesSevenBitsIntoTheLowWord) {
    Gf1SelectVoice(3);
    // A = 5:1234h = 51234h: high word 0A24h (bits 19..7), low word 6800h (bits 6..0 at 15..9).
    Gf1WriteAddress(Gf1LoopStartHigh, 0x1234, 0x05);
    Gf1WriteAddress(Gf1CurrentHigh, 0xFFFF, 0x0F);
    EXPECT_EQ(Card().Voice(3).loop_start, 0x51234u << 9);
    EXPECT_EQ(Card().Voice(3).position, 0xFFFFFu << 9);
}

TEST_F(Gf1Test, BlockAcrossA64KBoundaryGoesOnInTheNextBankSigned) {
    const uint8_t samples[] = {0x00, 0x10, 0x80, 0xFF};
    Gf1WriteDram(0x01, 0xFFFE, samples, 4);

    // Unsigned in, signed on the card: each byte with its top bit flipped.
    EXPECT_EQ(Card().Memory(0x1FFFE), 0x80);
    EXPECT_EQ(Card().Memory(0x1FFFF), 0x90);
    EXPECT_EQ(Card().Memory(0x20000), 0x00);
    EXPECT_EQ(Card().Memory(0x20001), 0x7F);
    // Had the high part stayed, the block would have wrapped to the start of its own bank.
    EXPECT_EQ(Card().Memory(0x10000), 0x00);
    EXPECT_EQ(Card().Memory(0x10001), 0x00);
    EXPECT_TRUE(pc::InterruptsEnabled());
}

TEST_F(Gf1Test, PeekAndPokeReachAnyOfTheTwentyAddressBits) {
    const uint8_t byte = 0x5A;
    Gf1WriteDram(0x0A, 0xBCDE, &byte, 1);
    EXPECT_EQ(Gf1PeekDram(0xABCDE), 0x5A ^ 0x80);

    Gf1PokeDram(0xFFFFF, 0x33);  // stored as given: no conversion here
    EXPECT_EQ(Card().Memory(0xFFFFF), 0x33);
    EXPECT_EQ(Gf1PeekDram(0xFFFFF), 0x33);
    EXPECT_EQ(Card().Memory(0x0FFFF), 0x00);
}

// A handler that comes in while the register select names the pan or the volume finds that
// register already holding what the interrupted code was writing: it came between two
// accesses, never between a select and its data, so it could select registers of its own.
constexpr uint16_t RegisterSelectPort = 0x323;
constexpr uint8_t Voice = 3;
uint8_t PanBeingWritten = 0;
uint16_t VolumeBeingWritten = 0;
int Interrupts = 0;
int PairsSplit = 0;

void InspectingClockHandler() {
    pc::OutPort(0x20, 0x20);
    ++Interrupts;
    const uint8_t select = pc::InPort(RegisterSelectPort);
    const pc::Gus::VoiceState voice = pc::Machine::Current().gus()->Voice(Voice);
    if (select == Gf1PanPosition && voice.pan != PanBeingWritten) ++PairsSplit;
    if (select == Gf1CurrentVolume && voice.volume != VolumeBeingWritten) ++PairsSplit;
}

TEST_F(Gf1Test, NoInterruptComesBetweenARegisterSelectAndItsData) {
    Interrupts = PairsSplit = 0;
    pc::SetInterruptVector(0x08, InspectingClockHandler);
    // The PIT every 997 clocks (835.6 us), which falls at every point of the four accesses
    // of the loop below in turn.
    pc::OutPort(0x43, 0x36);
    pc::OutPort(0x40, static_cast<uint8_t>(997 & 0xFF));
    pc::OutPort(0x40, static_cast<uint8_t>(997 >> 8));
    Gf1SelectVoice(Voice);
    for (int i = 1; i <= 20000; ++i) {
        PanBeingWritten = static_cast<uint8_t>(i & 15);
        Gf1Write8(Gf1PanPosition, PanBeingWritten);
        VolumeBeingWritten = static_cast<uint16_t>(i << 4);
        Gf1Write16(Gf1CurrentVolume, VolumeBeingWritten);
    }
    EXPECT_GT(Interrupts, 80);
    EXPECT_EQ(PairsSplit, 0);
    EXPECT_TRUE(pc::InterruptsEnabled());
}

}  // namespace
