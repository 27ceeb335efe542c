// The trace line's own forms, on a frame made by hand: note names as a tracker writes them, the
// DAC's entries as runs, registers by number, and what a frame without a card leaves empty.
#include "host/shared/frame_trace.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(FrameTrace, NotesAreNamedAsATrackerNamesThem) {
    const struct {
        uint8_t note;
        const char* name;
    } cases[] = {
        {0x40, "C-4"}, {0x21, "C#2"}, {0x3B, "B-3"}, {0x96, "F#9"},  // octave high, semitone low
        {254, "^^"},                                                 // a note cut
        {0x4C, "??"},  {255, "??"},                                  // no note at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteName(c.note), c.name) << int(c.note);
}

TEST(FrameTrace, AFrameMadeByHand) {
    pc::Frame frame;
    frame.number = 812;
    frame.time = 11'598'000'500;  // rounds to the microsecond
    frame.mode = pc::Frame::Mode::Graphics;
    pc::FrameCounters& c = frame.counters;
    for (const int entry : {16, 17, 18, 19, 200, 255})
        c.dac_written[entry >> 6] |= uint64_t{1} << (entry & 63);
    c.port_writes[0x3C9] = 18;
    c.port_writes[0x300] = 2;  // no device: another port
    c.gf1_writes[0x4C] = 1;    // counted without a card, shown only with one
    c.notes_started = 1;
    c.notes[0] = {2, 0x40, 5, 64, 0, 0};
    const std::string line = TraceLine(frame);
    EXPECT_EQ(line.rfind("{\"frame\":812,\"time\":11.598001,\"kind\":\"graphics\",\"effect\":\"\","
                         "\"song\":null,\"vga\":{\"dac_writes\":18,",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find("\"written\":[[16,19],[200,200],[255,255]],\"changed\":[],"
                        "\"fade_level\":null"),
              line.npos)
        << line;
    EXPECT_NE(line.find("\"other_ports\":{\"writes\":2,\"reads\":0}"), line.npos) << line;
    EXPECT_NE(
        line.find("\"gf1\":{\"port_writes\":0,\"port_reads\":0,\"register_writes\":{\"4C\":1}"),
        line.npos)
        << line;
    EXPECT_NE(line.find("\"notes\":[{\"channel\":2,\"note\":\"C-4\",\"instrument\":5,\"volume\":64,"
                        "\"command\":\"\"}]"),
              line.npos)
        << line;
    EXPECT_NE(line.find("\"card\":{\"irq\":null,"), line.npos) << line;
    EXPECT_TRUE(line.ends_with(",\"voices\":[]}")) << line;
}

TEST(FrameTrace, TheCardsPortsAreCountedWhereverItsJumpersPutIt) {
    pc::Frame frame;
    pc::FrameCounters& c = frame.counters;
    c.card = true;
    c.card_port = 0x240;
    // B+0 to B+Fh and B+100h to B+10Fh are the card's; B+10h is no one's.
    c.port_writes[0x243] = 1;
    c.port_writes[0x246] = 2;
    c.port_writes[0x345] = 3;
    c.port_reads[0x34F] = 4;
    c.port_writes[0x250] = 5;
    const PortTraffic t = PortTrafficOf(c);
    EXPECT_EQ(t.card_writes, 6u);
    EXPECT_EQ(t.card_reads, 4u);
    EXPECT_EQ(t.other_writes, 5u);
}

}  // namespace
}  // namespace host
