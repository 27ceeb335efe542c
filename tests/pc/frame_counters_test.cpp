// The counts each frame brings: driven through the ports as a DOS program would, and read off
// the frames the VGA hands out. A span runs from one hand-out to the next and holds a retrace.
#include "pc/frame_counters.h"

#include "pc/gus.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

using testing_support::MachineTest;

bool EntrySet(const std::array<uint64_t, 4>& bits, int entry) {
    return (bits[entry >> 6] >> (entry & 63)) & 1;
}

class FrameCountersTest : public MachineTest {
  protected:
    explicit FrameCountersTest(const pc::MachineConfig& config = testing_support::NoCardConfig())
        : MachineTest(config) {
        machine.SetInterruptFlag(false);
    }
    // Runs to the next hand-out and gives that frame's counts; right after it, the retrace that
    // the next span holds is still 12 lines away.
    pc::FrameCounters NextSpan() {
        const int seen = frames_seen;
        while (frames_seen == seen)
            machine.WaitUntil(machine.Now() + 100'000);
        return last_frame.counters;
    }
};

TEST_F(FrameCountersTest, PortsAreCountedByAddressAndTheDacByEntry) {
    NextSpan();
    // Entries 16 to 19: 16 is given the black it has (the grey ramp starts at black), the
    // others new colours.
    pc::OutPort(0x3C8, 16);
    for (int entry = 16; entry < 20; ++entry) {
        for (int c = 0; c < 3; ++c)
            pc::OutPort(0x3C9, static_cast<uint8_t>(entry == 16 ? 0 : 40 + c));
    }
    pc::OutPort(0x3C9, 63);          // a partial triple changes no entry
    pc::OutPortWord(0x3D4, 0x2813);  // a word OUT is two bus cycles, at 3D4h and 3D5h
    pc::InPort(0x3DA);
    pc::InPortUntil(0x3DA, 0x08, 0x08);  // every read of the wait counts, passed over or not
    // A port no device decodes is counted all the same (COM2 here, with no card to fold onto).
    pc::InPort(0x2F8);
    pc::OutPort(0x2F8, 0x41);
    pc::OutPort(0x2F8, 0x42);
    const pc::FrameCounters c = NextSpan();
    EXPECT_EQ(c.port_reads[0x2F8], 1u);
    EXPECT_EQ(c.port_writes[0x2F8], 2u);
    EXPECT_EQ(c.port_writes[0x3C8], 1u);
    EXPECT_EQ(c.port_writes[0x3C9], 13u);
    EXPECT_EQ(c.port_writes[0x3D4], 1u);
    EXPECT_EQ(c.port_writes[0x3D5], 1u);
    // The wait began up to 120 us after the hand-out at line 400; the retrace begins at line
    // 412, 381 us after it, and the reads come one a microsecond.
    EXPECT_GT(c.port_reads[0x3DA], 250u);
    EXPECT_LT(c.port_reads[0x3DA], 400u);
    for (int entry = 0; entry < 256; ++entry) {
        EXPECT_EQ(EntrySet(c.dac_written, entry), entry >= 16 && entry <= 19) << entry;
        EXPECT_EQ(EntrySet(c.dac_changed, entry), entry >= 17 && entry <= 19) << entry;
    }
    // The next span starts from nothing.
    const pc::FrameCounters next = NextSpan();
    EXPECT_EQ(next.port_writes[0x3C9], 0u);
    EXPECT_EQ(next.port_reads[0x3DA], 0u);
    EXPECT_EQ(next.port_reads[0x2F8], 0u);
    EXPECT_EQ(next.port_writes[0x2F8], 0u);
    EXPECT_EQ(next.dac_written, (std::array<uint64_t, 4>{}));
    // A write alone, too, is counted in its span and gone from the next.
    pc::OutPort(0x2F8, 0x43);
    EXPECT_EQ(NextSpan().port_writes[0x2F8], 1u);
    EXPECT_EQ(NextSpan().port_writes[0x2F8], 0u);
}

TEST_F(FrameCountersTest, VideoBytesAreCountedPerPlaneAsTheMemoryModeRoutesThem) {
    machine.bios().SetVideoMode(0x13);
    NextSpan();
    for (uint16_t offset = 0; offset < 8; ++offset)  // chain-4: two to each plane
        pc::WriteVideo8(offset, 1);
    const uint8_t block[16] = {};
    pc::WriteVideoBlock(64, block, 16);  // four to each
    pc::OutPortWord(0x3C4, 0x0604);      // unchained: Mode X
    pc::OutPortWord(0x3C4, 0x0502);      // Map Mask: planes 0 and 2
    pc::FillVideo(100, 7, 10);           // ten bytes to each of the two
    pc::WriteVideo8(200, 7);
    pc::OutPortWord(0x3C4, 0x0E04);  // chained again, with the Map Mask on plane 0 alone:
    pc::OutPortWord(0x3C4, 0x0102);
    pc::WriteVideo8(1, 7);  // offset 1 is plane 1's, which stores nothing
    pc::OutPortWord(0x3C4, 0x0F02);
    const pc::FrameCounters c = NextSpan();
    EXPECT_EQ(c.plane_bytes, (std::array<uint32_t, 4>{2 + 4 + 11, 2 + 4, 2 + 4 + 11, 2 + 4}));
    EXPECT_EQ(c.map_mask_writes, 3u);
    EXPECT_EQ(c.port_writes[0x3C5], 5u);
}

TEST_F(FrameCountersTest, AStartAddressIsShownFromTheRetraceThatLatchesIt) {
    machine.bios().SetVideoMode(0x13);
    NextSpan();
    pc::OutPortWord(0x3D4, 0x400C);  // start address 4000h, high byte then low
    pc::OutPortWord(0x3D4, 0x000D);
    pc::FrameCounters c = NextSpan();
    EXPECT_EQ(c.start_address_writes, 2u);
    EXPECT_EQ(c.start_address, 0x4000);
    EXPECT_TRUE(c.page_flipped);
    c = NextSpan();
    EXPECT_EQ(c.start_address_writes, 0u);
    EXPECT_EQ(c.start_address, 0x4000);
    EXPECT_FALSE(c.page_flipped);
}

TEST_F(FrameCountersTest, TimerRequestsAreRaisedMergedDeliveredAndRetracesMissed) {
    // At the BIOS's 18.2 Hz no retrace counts as missed, taken or not.
    for (int span = 0; span < 3; ++span)
        EXPECT_FALSE(NextSpan().retrace_missed);
    // Channel 0 at 10000 clocks, 8.4 ms: one or two requests in a span of 14.3 ms.
    pc::OutPort(0x43, 0x36);
    pc::OutPort(0x40, 0x10);
    pc::OutPort(0x40, 0x27);
    NextSpan();
    // Interrupts off: the first request waits, every one after it merges into it.
    const pc::FrameCounters held = NextSpan();
    EXPECT_GE(held.irqs[0].raised, 1u);
    EXPECT_EQ(held.irqs[0].merged, held.irqs[0].raised);
    EXPECT_EQ(held.irqs[0].delivered, 0u);
    EXPECT_TRUE(held.retrace_missed);
    // On again: the BIOS's handler takes each, and no retrace passes without one.
    machine.SetInterruptFlag(true);
    NextSpan();
    for (int span = 0; span < 5; ++span) {
        const pc::FrameCounters c = NextSpan();
        EXPECT_EQ(c.irqs[0].delivered, c.irqs[0].raised);
        EXPECT_EQ(c.irqs[0].merged, 0u);
        EXPECT_FALSE(c.retrace_missed);
    }
}

TEST_F(FrameCountersTest, WhatTheShowTellsHoldsAsLongAsItIsTrue) {
    NextSpan();
    pc::MarkEffectBegin("a-name-longer-than-the-counters-keep");
    pc::MarkSongPosition(3, 7, 12, 2);
    pc::MarkSongPosition(3, 7, 12, 3);
    for (int n = 0; n < pc::FrameCounters::kMostNotes + 1; ++n)
        pc::MarkNoteStart(static_cast<uint8_t>(n % 6), 0x42, 5, 64, 1, 6);
    pc::MarkFadeLevel(12);
    pc::MarkFadeLevel(13);
    pc::MarkPageSlip();
    pc::FrameCounters c = NextSpan();
    EXPECT_STREQ(c.effect.data(), "a-name-longer-than-the-");
    EXPECT_TRUE(c.song_playing);
    EXPECT_EQ(c.song.tick, 3);
    EXPECT_EQ(c.sequencer_ticks, 2u);
    EXPECT_EQ(c.notes_started, pc::FrameCounters::kMostNotes);
    EXPECT_EQ(c.notes_untold, 1u);
    EXPECT_EQ(c.notes[7].channel, 1);
    EXPECT_TRUE(c.faded);
    EXPECT_EQ(c.fade_level, 13);
    EXPECT_EQ(c.page_slips, 1u);
    // A span later the counts are gone, the state stays: effect, song, each channel's note.
    c = NextSpan();
    EXPECT_STREQ(c.effect.data(), "a-name-longer-than-the-");
    EXPECT_EQ(c.song.row, 12);
    EXPECT_EQ(c.sequencer_ticks, 0u);
    EXPECT_EQ(c.notes_started, 0);
    EXPECT_TRUE(c.channel_started[5]);
    EXPECT_EQ(c.channel_notes[5].note, 0x42);
    EXPECT_FALSE(c.channel_started[6]);
    EXPECT_FALSE(c.faded);
    EXPECT_EQ(c.page_slips, 0u);
    pc::MarkEffectEnd("a-name-longer-than-the-counters-keep");
    EXPECT_STREQ(NextSpan().effect.data(), "");
}

class CardCountersTest : public FrameCountersTest {
  protected:
    CardCountersTest() : FrameCountersTest(testing_support::CardAt220Config()) {}
    static constexpr uint16_t kBase = 0x220;
    void Write8(uint8_t reg, uint8_t value) {
        pc::OutPort(kBase + 0x103, reg);
        pc::OutPort(kBase + 0x105, value);
    }
};

TEST_F(CardCountersTest, RegistersAreCountedByNumberAndTheVoicesShownAsTheyAre) {
    NextSpan();
    Write8(0x4C, 0x07);                      // out of reset
    pc::OutPort(kBase + 0x102, 2);           // voice 2
    pc::OutPort(kBase + 0x103, 0x01);        // frequency control
    pc::OutPortWord(kBase + 0x104, 0x0400);  // one sample a sample: (400h >> 1) / 512
    Write8(0x00, 0x08);                      // running, looping
    pc::OutPort(kBase + 0x103, 0x8F);
    pc::InPort(kBase + 0x105);
    // Timer 1 started, at (256 - 206) x 80 us = 4 ms a period.
    Write8(0x46, 206);
    pc::OutPort(kBase + 0x08, 0x04);
    pc::OutPort(kBase + 0x09, 0x01);
    const pc::FrameCounters c = NextSpan();
    EXPECT_TRUE(c.card);
    EXPECT_EQ(c.card_port, kBase);
    EXPECT_EQ(c.gf1_writes[0x4C], 1u);
    EXPECT_EQ(c.gf1_writes[0x01], 1u);
    EXPECT_EQ(c.gf1_writes[0x00], 1u);
    EXPECT_EQ(c.gf1_writes[0x46], 1u);
    EXPECT_EQ(c.gf1_reads[0x8F], 1u);
    EXPECT_EQ(c.port_writes[kBase + 0x104], 1u);  // the data-low port takes a word whole
    EXPECT_EQ(c.port_writes[kBase + 0x105], 3u);
    EXPECT_EQ(c.voices[2].frequency, 0x0400);
    EXPECT_EQ(c.voices[2].control & 0x0B, 0x08);
    EXPECT_EQ(c.active_voices, 14);
    EXPECT_EQ(c.rate_millihertz, 44'100'000u);
    // 14.3 ms of the timer's 4 ms: three or four expiries a span.
    const pc::FrameCounters later = NextSpan();
    EXPECT_GE(later.card_timer_ticks[0], 3u);
    EXPECT_LE(later.card_timer_ticks[0], 4u);
}

}  // namespace
