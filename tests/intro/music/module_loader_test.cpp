// The module reader: the working copy, the card addresses it records for each instrument,
// the bytes as they reach card memory, the failed allocation and the first-loop patch.
#include "intro/music/module_loader.h"

#include "intro/assets/module.h"
#include "intro/music/gus_player.h"
#include "intro/music/module_fixture.h"
#include "intro/music/sequencer.h"

namespace {

using music_fixture::FixtureModule;
using music_fixture::FixtureSample;
using music_fixture::PlayerTest;
using music_fixture::Ramp;

uint32_t CardAddressField(uint8_t instrument) {
    return intro::CopyDword(intro::InstrumentHeader(instrument) + intro::InstrumentCardAddress);
}

TEST_F(PlayerTest, SamplesLieBackToBackAndEachHeaderRecordsItsCardAddress) {
    FixtureModule m;
    FixtureSample empty_slot;
    empty_slot.type = 0;
    m.samples = {Ramp(24), Ramp(300), empty_slot, FixtureSample{}, Ramp(10000), Ramp(18)};
    m.patterns = {{}};
    Load(m);

    // The slot of type 0 keeps what the module holds; the empty sample takes no space.
    const uint32_t expected[] = {0, 24, 0xDEADBEEF, 324, 324, 10324};
    for (uint8_t i = 0; i < 6; ++i)
        EXPECT_EQ(CardAddressField(static_cast<uint8_t>(i + 1)), expected[i]) << int(i + 1);

    // The 10,000 bytes went up in three chunks, each from the next part of the sample.
    for (uint32_t i : {0u, 4095u, 4096u, 8191u, 8192u, 9999u})
        EXPECT_EQ(gus.Memory(324 + i), static_cast<uint8_t>(i ^ 0x80)) << i;
    EXPECT_EQ(gus.Memory(10324), 0x80);  // the next sample's first byte, 0
}

TEST_F(PlayerTest, UnsignedSampleBytesArriveSigned) {
    FixtureModule m;
    FixtureSample s;
    s.data = {0x00, 0x80, 0xFF, 0x7F};
    m.samples = {s};
    m.patterns = {{}};
    Load(m);
    EXPECT_EQ(gus.Memory(0), 0x80);
    EXPECT_EQ(gus.Memory(1), 0x00);
    EXPECT_EQ(gus.Memory(2), 0x7F);
    EXPECT_EQ(gus.Memory(3), 0xFF);
}

TEST_F(PlayerTest, TempoAndSpeedComeFromTheHeader) {
    struct Case {
        uint8_t tempo;
        uint16_t step;
    } cases[] = {{125, 1310}, {255, 2673}, {20, 209}, {19, 200}};  // below 20: the start value
    for (const Case& c : cases) {
        FixtureModule m;
        m.samples = {Ramp(24)};
        m.patterns = {{}};
        m.tempo = c.tempo;
        m.speed = 3;
        Load(m);
        EXPECT_EQ(intro::TempoStep, c.step) << int(c.tempo);
        EXPECT_EQ(intro::Speed, 3);
    }
}

TEST_F(PlayerTest, WithoutDosMemoryThePlayerSaysSoAndPlaysNothing) {
    FixtureModule m;
    m.samples = {Ramp(24)};
    m.patterns = {{{.row = 0, .note = 0x40, .instrument = 1}}};
    m.speed = 1;
    machine.dos().Memory().fail_next = true;
    Load(m);

    EXPECT_EQ(console_out, "Error in memory allocation!\r\n");
    EXPECT_EQ(intro::ModuleCopy, nullptr);
    EXPECT_EQ(intro::TempoStep, 1310);
    EXPECT_EQ(intro::Speed, 1);
    EXPECT_EQ(gus.Memory(0), 0);  // nothing uploaded
    intro::PlayerTick();
    EXPECT_EQ(gus.Voice(0).control & 1, 1);  // still stopped from the reset
}

TEST_F(PlayerTest, FirstLoopPatchCopiesTheLoopStartPastTheLoopEnd) {
    FixtureModule m;
    FixtureSample first = Ramp(24);
    first.loop_begin = 4;
    m.samples = {first, Ramp(24)};
    m.patterns = {{}};
    Load(m);
    ASSERT_EQ(gus.Memory(24), 0x80);
    intro::PatchFirstLoop();
    EXPECT_EQ(gus.Memory(24), gus.Memory(4));
}

// The built-in module keeps to what the player reads: everything but the sample data inside
// the working copy, the first instrument shaped as the loop patch expects, and it plays.
TEST_F(PlayerTest, BuiltInModuleStartsItsFirstRowSixTicksAfterStart) {
    intro::GusInit(0x220, 5);
    EXPECT_EQ(intro::HeaderCopy[intro::InitialSpeedOffset], 6);
    EXPECT_EQ(intro::TempoStep, 1310);

    const uint16_t orders = intro::HeaderWord(intro::OrdNumOffset);
    const uint16_t instruments = intro::HeaderWord(intro::InsNumOffset);
    const uint16_t patterns = intro::HeaderWord(intro::PatNumOffset);
    EXPECT_EQ(intro::CopyByte(intro::OrderListOffset + orders - 1u), intro::OrderEnd);
    for (uint16_t i = 0; i < orders; ++i) {
        const uint8_t order = intro::CopyByte(intro::OrderListOffset + i);
        EXPECT_TRUE(order < patterns || order == intro::OrderEnd) << i;
    }
    const uint32_t first = intro::InstrumentHeader(1);
    EXPECT_EQ(intro::CopyDword(first + intro::InstrumentLength), 24u);
    EXPECT_EQ(intro::CopyDword(first + intro::InstrumentLoopBegin), 4u);
    EXPECT_EQ(intro::CopyDword(first + intro::InstrumentLoopEnd), 24u);
    for (uint8_t i = 1; i <= instruments; ++i) {
        const uint32_t header = intro::InstrumentHeader(i);
        EXPECT_LE(header + 0x50, intro::ModuleCopyLength) << int(i);
        const uint32_t start = 16u * intro::CopyWord(header + intro::InstrumentMemSeg);
        EXPECT_LE(start + intro::CopyDword(header + intro::InstrumentLength),
                  intro::BuiltInModuleSize)
            << int(i);
    }
    const uint32_t pattern_pointers = intro::OrderListOffset + orders + 2u * instruments;
    for (uint16_t p = 0; p < patterns; ++p)
        EXPECT_LT(16u * intro::CopyWord(pattern_pointers + 2u * p), intro::ModuleCopyLength);
    EXPECT_EQ(gus.Memory(24), gus.Memory(4));

    // Pattern 0 starts with the chords on channel 3; ticks come every 65536 / 1310 timer
    // interrupts of 400 us, so the sixth, which reads the row, comes after 120.07 ms.
    intro::GusStart();
    pc::BiosWait(119000);
    EXPECT_NE(gus.Voice(3).control & 3, 0);
    pc::BiosWait(2000);
    EXPECT_EQ(gus.Voice(3).control & 3, 0);
    intro::GusStop();
}

}  // namespace
