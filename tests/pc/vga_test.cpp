// The VGA through its ports and the A000h window: both memory layouts, the Map Mask, the DAC,
// the retrace timing and the start address taken at retrace.
#include "pc/vga.h"

#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

using testing_support::MachineTest;

class VgaTest : public MachineTest {
  protected:
    VgaTest() {
        machine.SetInterruptFlag(false);
        machine.bios().SetVideoMode(0x13);
    }
    pc::Vga& vga() { return machine.vga(); }
    void EnterModeX() { machine.OutWord(0x3C4, 0x0604); }
    void Crtc(uint8_t index, uint8_t value) {
        machine.OutWord(0x3D4, static_cast<uint16_t>(value << 8 | index));
    }
};

TEST_F(VgaTest, Chain4SpreadsConsecutiveBytesOverThePlanes) {
    for (uint16_t a = 0; a < 8; ++a)
        pc::WriteVideo8(a, static_cast<uint8_t>(0x10 + a));
    // Offset A lands in plane A & 3 at plane offset A & ~3.
    EXPECT_EQ(vga().PlaneByte(0, 0), 0x10);
    EXPECT_EQ(vga().PlaneByte(3, 0), 0x13);
    EXPECT_EQ(vga().PlaneByte(1, 4), 0x15);
    EXPECT_EQ(pc::ReadVideo32(4), 0x17161514u);
    EXPECT_EQ(Pixel(6, 0), 0x16);
}

TEST_F(VgaTest, UnchainedWritesGoToEveryPlaneInTheMapMask) {
    EnterModeX();
    machine.OutWord(0x3C4, 0x0502);  // planes 0 and 2
    pc::WriteVideo8(100, 0xAB);
    EXPECT_EQ(vga().PlaneByte(0, 100), 0xAB);
    EXPECT_EQ(vga().PlaneByte(1, 100), 0x00);
    EXPECT_EQ(vga().PlaneByte(2, 100), 0xAB);
    EXPECT_EQ(vga().PlaneByte(3, 100), 0x00);
    machine.OutWord(0x3C4, 0x0F02);
    pc::FillVideo(200, 0x5C, 3);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(vga().PlaneByte(p, 202), 0x5C);
    // Reads come from the plane in Read Map Select.
    machine.OutWord(0x3CE, 0x0204);
    EXPECT_EQ(pc::ReadVideo8(100), 0xAB);
    machine.OutWord(0x3CE, 0x0104);
    EXPECT_EQ(pc::ReadVideo8(100), 0x00);
}

TEST_F(VgaTest, Chain4BlocksWrapAtTheEndOfTheWindowAndKeepTheMapMask) {
    // 100 bytes from 65,500: the last 36 of the window, then offsets 0 to 63.
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    pc::WriteVideoBlock(65'500, bytes.data(), 100);
    EXPECT_EQ(pc::ReadVideo8(65'500), 1);
    EXPECT_EQ(pc::ReadVideo8(65'535), 36);
    EXPECT_EQ(pc::ReadVideo8(0), 37);
    EXPECT_EQ(pc::ReadVideo8(63), 100);
    EXPECT_EQ(pc::ReadVideo8(64), 0);
    // With planes 1 and 3 masked off, the bytes meant for them leave theirs as they were.
    pc::FillVideo(0, 0xEE, 16);
    machine.OutWord(0x3C4, 0x0502);
    pc::WriteVideoBlock(1, bytes.data(), 14);
    const uint8_t expected[16] = {0xEE, 0xEE, 2,  0xEE, 4,  0xEE, 6,  0xEE,
                                  8,    0xEE, 10, 0xEE, 12, 0xEE, 14, 0xEE};
    for (uint16_t a = 0; a < 16; ++a)
        EXPECT_EQ(pc::ReadVideo8(a), a == 0 ? 0xEE : expected[a]) << "offset " << a;
}

TEST_F(VgaTest, Mode13FrameWrapsAtTheEndOfTheMemory) {
    // A start address 40 doublewords before the end: row 0's right half comes from offset 0.
    for (uint16_t x = 0; x < 320; ++x)
        pc::WriteVideo8(x, static_cast<uint8_t>(x));
    Crtc(0x0C, (0x4000 - 40) >> 8);
    Crtc(0x0D, (0x4000 - 40) & 0xFF);
    machine.WaitUntil(machine.Now() + 40'000'000);
    EXPECT_EQ(last_frame.pixels[159], 0);
    EXPECT_EQ(last_frame.pixels[160], 0);
    EXPECT_EQ(last_frame.pixels[161], 1);
    EXPECT_EQ(last_frame.pixels[319], 159);
    // Row 1 starts 80 doublewords on, at offset 160 of the window.
    EXPECT_EQ(last_frame.pixels[320 + 5], 165);
}

// A fill lands exactly where the same bytes written one by one land, in both layouts, under
// any Map Mask, unaligned and across the end of the window.
TEST_F(VgaTest, FillsAreTheirBytesWrittenOneByOne) {
    struct Case {
        bool mode_x;
        uint8_t map_mask;
        uint16_t offset;
        uint32_t count;
    };
    const Case cases[] = {
        {false, 0x0F, 0, 64000},  {false, 0x0F, 3, 9},      {false, 0x05, 65'530, 20},
        {false, 0x0F, 65'535, 2}, {true, 0x0F, 16'000, 80}, {true, 0x0A, 65'533, 11},
        {true, 0x0F, 1, 1},       {true, 0x0F, 0, 65'536},  {false, 0x0F, 5, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> filled(4 * 65536), written(4 * 65536);
        for (std::vector<uint8_t>* planes : {&filled, &written}) {
            machine.bios().SetVideoMode(0x13);
            if (c.mode_x) EnterModeX();
            // Something to keep where the mask and the range leave it.
            machine.OutWord(0x3C4, 0x0F02);
            pc::FillVideo(0, 0x11, 65'536);
            machine.OutWord(0x3C4, static_cast<uint16_t>(c.map_mask << 8 | 0x02));
            if (planes == &filled) {
                pc::FillVideo(c.offset, 0xC3, c.count);
            } else {
                for (uint32_t i = 0; i < c.count; ++i)
                    pc::WriteVideo8(static_cast<uint16_t>(c.offset + i), 0xC3);
            }
            for (int p = 0; p < 4; ++p) {
                for (uint32_t o = 0; o < 65536; ++o)
                    (*planes)[p * 65536 + o] = vga().PlaneByte(p, static_cast<uint16_t>(o));
            }
        }
        EXPECT_EQ(filled, written)
            << (c.mode_x ? "Mode X" : "mode 13h") << ", mask " << int{c.map_mask} << ", " << c.count
            << " bytes at " << c.offset;
    }
}

TEST_F(VgaTest, ModeXFrameShowsThePageAtTheStartAddress) {
    EnterModeX();
    Crtc(0x14, 0x00);
    Crtc(0x17, 0xE3);
    // Pixel (5, 2) of the page at 16000: plane 1, offset 16000 + 160 + 1.
    machine.OutWord(0x3C4, 0x0202);
    pc::WriteVideo8(16000 + 2 * 80 + 1, 77);
    Crtc(0x0C, 16000 >> 8);
    Crtc(0x0D, 16000 & 0xFF);
    machine.WaitUntil(machine.Now() + 40'000'000);  // past a retrace and a hand-out
    EXPECT_EQ(last_frame.pixels[2 * 320 + 5], 77);
}

TEST_F(VgaTest, StartAddressIsTakenAtRetraceStart) {
    const auto retrace_start = [](uint64_t frame) {
        return pc::TimeOfTick(frame * pc::kDotsPerFrame + pc::kRetraceFirstLine * pc::kDotsPerLine,
                              pc::kDotClockHz);
    };
    // Written during the active display of frame 3: shown from the retrace of frame 3 on.
    machine.WaitUntil(retrace_start(3) - 5'000'000);
    Crtc(0x0C, 0x12);
    EXPECT_EQ(vga().DisplayedStart(), 0);
    machine.WaitUntil(retrace_start(3) + 1000);
    EXPECT_EQ(vga().DisplayedStart(), 0x1200);
    // Written during a retrace: waits for the next one.
    Crtc(0x0C, 0x34);
    machine.WaitUntil(retrace_start(4) - 1000);
    EXPECT_EQ(vga().DisplayedStart(), 0x1200);
    machine.WaitUntil(retrace_start(4) + 1000);
    EXPECT_EQ(vga().DisplayedStart(), 0x3400);
}

TEST_F(VgaTest, DacIndexMovesOnAfterEachTripleAndPartialTriplesWait) {
    machine.Out(0x3C8, 255);
    for (int v : {1, 2, 3, 4, 5})
        machine.Out(0x3C9, static_cast<uint8_t>(v | 0x40));  // bits 7-6 dropped
    EXPECT_EQ(Dac()[255 * 3 + 0], 1);
    EXPECT_EQ(Dac()[255 * 3 + 2], 3);
    // 255 wrapped to 0, whose red and green wait for their blue.
    EXPECT_EQ(Dac()[0], 0);
    machine.Out(0x3C9, 6);
    EXPECT_EQ(Dac()[0], 4);
    EXPECT_EQ(Dac()[2], 6);
}

TEST_F(VgaTest, RetraceBitComesOncePerFrameForTwoLines) {
    // Sample Input Status 1 as a polling loop does, 1 us a read, over several frames.
    std::vector<pc::Time> rises, falls;
    bool last = false;
    while (rises.size() < 4) {
        const pc::Time t = machine.Now();
        const bool retrace = machine.In(0x3DA) & 0x08;
        if (retrace && !last) rises.push_back(t);
        if (!retrace && last) falls.push_back(t);
        last = retrace;
    }
    for (size_t i = 1; i < rises.size(); ++i) {
        // 359,200 dots at 25.175 MHz: 14,268,123 ns, within the 1 us sampling step.
        EXPECT_NEAR(static_cast<double>(rises[i] - rises[i - 1]), 14'268'123.0, 1000.0);
        EXPECT_NEAR(static_cast<double>(falls[i - 1] - rises[i - 1]), 63'555.0, 1000.0);
    }
}

TEST_F(VgaTest, StatusReadsFollowTheBeamAtEveryDot) {
    // Reads 97 ns apart (plus the read's own 1 us) over a frame and a half meet every edge
    // of both bits; each must give what the dot at that instant shows.
    const auto expected = [](pc::Time t) {
        const auto dot =
            static_cast<uint64_t>(static_cast<pc::WideTime>(t) * 25'175'000 / 1'000'000'000) %
            (800 * 449);
        const uint64_t line = dot / 800;
        uint8_t status = line >= 400 || dot % 800 >= 640 ? 0x01 : 0x00;
        if (line == 412 || line == 413) status |= 0x08;
        return status;
    };
    const pc::Time end = machine.Now() + 21'000'000;
    while (machine.Now() < end) {
        const pc::Time t = machine.Now();
        ASSERT_EQ(machine.In(0x3DA), expected(t)) << "at " << t << " ns";
        machine.Spend(97);
    }
}

// Equal picture versions must mean equal pictures; what changes between two hand-outs, in
// any way the screen shows, must move the version on.
TEST_F(VgaTest, PictureVersionMovesOnWithEverythingThePictureIsMadeOf) {
    std::vector<pc::Frame> frames;
    machine.Hooks().frame = [&frames](const pc::Frame& frame) { frames.push_back(frame); };
    const auto next_frame = [&] {
        const size_t before = frames.size();
        while (frames.size() == before)
            machine.WaitUntil(machine.Now() + 1'000'000);
        return frames.back();
    };
    struct Step {
        const char* what;
        void (*act)(pc::Machine&);
        bool changes;
    };
    const Step steps[] = {
        {"nothing", [](pc::Machine&) {}, false},
        {"a pixel", [](pc::Machine&) { pc::WriteVideo8(321, 9); }, true},
        {"nothing again", [](pc::Machine&) {}, false},
        {"a DAC entry",
         [](pc::Machine& m) {
             m.Out(0x3C8, 9);
             m.Out(0x3C9, 1);
             m.Out(0x3C9, 2);
             m.Out(0x3C9, 3);
         },
         true},
        {"half a DAC entry",
         [](pc::Machine& m) {
             m.Out(0x3C8, 10);
             m.Out(0x3C9, 1);
         },
         false},
        {"the start address, taken at the next retrace",
         [](pc::Machine& m) {
             m.OutWord(0x3D4, 0x100C);
             m.OutWord(0x3D4, 0x000D);
         },
         true},
        {"a block", [](pc::Machine&) { pc::FillVideo(4096, 3, 640); }, true},
        {"text mode", [](pc::Machine& m) { m.bios().SetVideoMode(0x03); }, true},
        {"a text cell", [](pc::Machine& m) { m.vga().TextCell(3, 3) = 0x1F41; }, true},
        {"the cursor", [](pc::Machine& m) { m.vga().SetCursor(5, 6); }, true},
    };
    pc::Frame last = next_frame();
    for (const Step& step : steps) {
        step.act(machine);
        // A start address written now shows from the frame after the next retrace.
        next_frame();
        const pc::Frame frame = next_frame();
        const bool same = frame.mode == last.mode && frame.pixels == last.pixels &&
                          frame.cells == last.cells && frame.dac == last.dac &&
                          frame.cursor_column == last.cursor_column &&
                          frame.cursor_row == last.cursor_row;
        EXPECT_EQ(same, !step.changes) << step.what;
        EXPECT_EQ(frame.picture_version == last.picture_version, same) << step.what;
        last = frame;
    }
}

TEST_F(VgaTest, FramesWhosePictureNoOneWantsComeWithTheirNumberAndTimeOnly) {
    std::vector<pc::Frame> frames;
    machine.Hooks().frame = [&frames](const pc::Frame& frame) { frames.push_back(frame); };
    machine.Hooks().picture_wanted = [](uint64_t number) { return number % 2 == 0; };
    for (int i = 0; i < 4; ++i) {
        pc::WriteVideo8(static_cast<uint16_t>(i), static_cast<uint8_t>(i + 1));
        machine.WaitUntil(machine.Now() + 14'300'000);
    }
    ASSERT_GE(frames.size(), 4u);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].number, frames[i - 1].number + 1);
        EXPECT_GT(frames[i].time, frames[i - 1].time);
        EXPECT_EQ(frames[i].mode, pc::Frame::Mode::Graphics);
        // An unwanted picture is the last one taken, left as it was.
        if (frames[i].number % 2 == 1) {
            EXPECT_EQ(frames[i].pixels, frames[i - 1].pixels) << i;
        }
    }
    // A wanted picture after an unwanted one shows every write since the last taken.
    const pc::Frame& last =
        frames.back().number % 2 == 0 ? frames.back() : frames[frames.size() - 2];
    EXPECT_EQ(last.pixels[0], 1);
}

TEST_F(VgaTest, ModeSetClearsMemoryAndLoadsTheDefaultPalette) {
    pc::FillVideo(0, 9, 64000);
    machine.Out(0x3C8, 0);
    for (int i = 0; i < 3; ++i)
        machine.Out(0x3C9, 63);
    machine.bios().SetVideoMode(0x13);
    EXPECT_EQ(Pixel(319, 199), 0);
    EXPECT_EQ(Dac()[0], 0);
    EXPECT_EQ(Dac()[15 * 3], 63);      // white
    EXPECT_EQ(Dac()[32 * 3 + 2], 63);  // the hue blocks begin with blue
    EXPECT_EQ(Dac()[248 * 3], 0);
}

pc::Time interrupted_at = 0;
uint32_t filled_when_interrupted = 0;

TEST_F(VgaTest, LongBlockFillsLetInterruptsInBetweenTheirBytes) {
    interrupted_at = 0;
    machine.SetVector(0x08, [] {
        if (!interrupted_at) {
            pc::Machine& m = pc::Machine::Current();
            interrupted_at = m.Now();
            // Chain-4: pixel p sits in plane p & 3 at offset p & ~3.
            while (filled_when_interrupted < 64000 &&
                   m.vga().PlaneByte(filled_when_interrupted & 3,
                                     static_cast<uint16_t>(filled_when_interrupted & ~3u)) == 7) {
                ++filled_when_interrupted;
            }
        }
        pc::OutPort(0x20, 0x20);
    });
    // IRQ 0 about 0.84 ms from now; the fill takes 64,000 x 30 ns = 1.92 ms.
    machine.Out(0x43, 0x36);
    machine.Out(0x40, 1000 & 0xFF);
    machine.Out(0x40, 1000 >> 8);
    machine.SetInterruptFlag(true);
    const pc::Time start = machine.Now();
    const pc::Time irq = machine.pit().NextEvent();
    pc::FillVideo(0, 7, 64000);
    // The interrupt comes after the 64-byte slice during which it fell due, and no later.
    const pc::Time slice = 64 * 30;
    const pc::Time slices = (irq - start + slice - 1) / slice;
    EXPECT_EQ(interrupted_at - start, slices * slice);
    EXPECT_EQ(filled_when_interrupted, slices * 64);
    // The fill's time and one I/O cycle for each of the two interrupts' EOI.
    EXPECT_EQ(machine.Now() - start, 1'920'000u + 2 * 1000);
    EXPECT_EQ(Pixel(319, 199), 7);
}

}  // namespace

namespace pieces {

// What a run of Mode X's pieces left behind, to hold the one call against its accesses made
// one by one: the planes, the sequencer, the time, when the timer's interrupts ran and what
// they found, and the counts the frames were handed out with.
struct Trail {
    std::vector<uint8_t> planes;
    uint8_t sequencer_index = 0;
    uint8_t map_mask = 0;
    uint8_t memory_mode = 0;
    pc::Time now = 0;
    std::vector<pc::Time> interrupts;
    std::vector<uint32_t> seen_by_interrupts;
    uint32_t index_writes = 0;
    uint32_t data_writes = 0;
    uint32_t map_mask_writes = 0;
    std::array<uint32_t, 4> plane_bytes{};
    bool operator==(const Trail&) const = default;
};

Trail* trail = nullptr;

// The interrupt looks at the planes as the accesses before it left them.
void TimerHandler() {
    pc::Machine& m = pc::Machine::Current();
    uint32_t sum = 0;
    for (uint32_t o = 0; o < 65536; ++o)
        sum = sum * 31 + m.vga().PlaneByte(static_cast<int>(o & 3), static_cast<uint16_t>(o));
    trail->interrupts.push_back(m.Now());
    trail->seen_by_interrupts.push_back(sum);
    pc::OutPort(0x20, 0x20);
}

Trail Run(bool one_call, bool mode_x, const std::vector<std::vector<pc::MapMaskPiece>>& spans) {
    Trail result;
    trail = &result;
    pc::MachineHooks hooks;
    hooks.frame = [&result](const pc::Frame& frame) {
        result.index_writes += frame.counters.port_writes[0x3C4];
        result.data_writes += frame.counters.port_writes[0x3C5];
        result.map_mask_writes += frame.counters.map_mask_writes;
        for (int p = 0; p < 4; ++p)
            result.plane_bytes[static_cast<size_t>(p)] += frame.counters.plane_bytes[p];
    };
    pc::MachineConfig config;
    config.gus_card = false;
    pc::Machine m(config, hooks);
    m.Bind();
    m.SetInterruptFlag(false);
    m.bios().SetVideoMode(0x13);
    if (mode_x) m.OutWord(0x3C4, 0x0604);
    pc::FillVideo(0, 0x11, 65'536);
    // IRQ 0 every 0.84 ms, several times over the run.
    m.SetVector(0x08, TimerHandler);
    m.Out(0x43, 0x36);
    m.Out(0x40, 1000 & 0xFF);
    m.Out(0x40, 1000 >> 8);
    m.SetInterruptFlag(true);
    for (int r = 0; r < 400; ++r) {
        const auto value = static_cast<uint8_t>(r);
        const auto shift = static_cast<uint16_t>(3 * r);
        for (std::vector<pc::MapMaskPiece> span : spans) {
            for (pc::MapMaskPiece& piece : span)
                piece.offset = static_cast<uint16_t>(piece.offset + shift);
            if (one_call) {
                pc::FillVideoPieces(value, span);
                continue;
            }
            pc::OutPort(0x3C4, 0x02);
            for (const pc::MapMaskPiece& piece : span) {
                pc::OutPort(0x3C5, piece.map_mask);
                uint16_t at = piece.offset;
                for (int i = 0; i < piece.bytes; ++i)
                    pc::WriteVideo8(at++, value);
                for (int i = 0; i < piece.words; ++i, at = static_cast<uint16_t>(at + 2))
                    pc::WriteVideo16(at, static_cast<uint16_t>(value << 8 | value));
            }
        }
    }
    result.now = m.Now();
    // On to the next frame's hand-out, which brings the last of the counts.
    m.SetInterruptFlag(false);
    m.WaitUntil(m.Now() + 15'000'000);
    const pc::PortHandler& index = m.PortAt(0x3C4);
    result.sequencer_index = index.read(index.context, 0x3C4);
    result.map_mask = m.vga().Sequencer(0x02);
    result.memory_mode = m.vga().Sequencer(0x04);
    result.planes.resize(4 * 65536);
    for (int p = 0; p < 4; ++p) {
        for (uint32_t o = 0; o < 65536; ++o)
            result.planes[p * 65536 + o] = m.vga().PlaneByte(p, static_cast<uint16_t>(o));
    }
    trail = nullptr;
    return result;
}

}  // namespace pieces

TEST_F(VgaTest, MapMaskPiecesAreTheirAccessesOneByOne) {
    const std::vector<std::vector<pc::MapMaskPiece>> spans = {
        // A span over six groups: ragged ends, an odd number of whole groups between them.
        {{.map_mask = 0x0E, .offset = 100, .bytes = 1},
         {.map_mask = 0x0F, .offset = 101, .bytes = 1, .words = 2},
         {.map_mask = 0x03, .offset = 106, .bytes = 1}},
        // Inside one group; and an empty mask, which stores nothing.
        {{.map_mask = 0x06, .offset = 5000, .bytes = 1}},
        {{.map_mask = 0x00, .offset = 7000, .bytes = 1}},
        // Whole groups only, the word that wraps at the end of the window, and a piece whose
        // mask is written with no store after it.
        {{.map_mask = 0x0F, .offset = 64'000, .words = 40},
         {.map_mask = 0x0F, .offset = 65'534, .bytes = 1, .words = 1},
         {.map_mask = 0x09, .offset = 0}},
    };
    for (const bool mode_x : {true, false}) {
        const pieces::Trail one_call = pieces::Run(true, mode_x, spans);
        const pieces::Trail one_by_one = pieces::Run(false, mode_x, spans);
        machine.Bind();
        const char* mode = mode_x ? "Mode X" : "mode 13h";
        EXPECT_GE(one_by_one.interrupts.size(), 4u) << mode;
        EXPECT_EQ(one_call.interrupts, one_by_one.interrupts) << mode;
        EXPECT_EQ(one_call.seen_by_interrupts, one_by_one.seen_by_interrupts) << mode;
        EXPECT_EQ(one_call.now, one_by_one.now) << mode;
        EXPECT_EQ(one_call.index_writes, one_by_one.index_writes) << mode;
        EXPECT_EQ(one_call.data_writes, one_by_one.data_writes) << mode;
        EXPECT_EQ(one_call.map_mask_writes, one_by_one.map_mask_writes) << mode;
        EXPECT_EQ(one_call.plane_bytes, one_by_one.plane_bytes) << mode;
        EXPECT_EQ(one_call.sequencer_index, one_by_one.sequencer_index) << mode;
        EXPECT_EQ(one_call.map_mask, one_by_one.map_mask) << mode;
        EXPECT_EQ(one_call.memory_mode, one_by_one.memory_mode) << mode;
        EXPECT_TRUE(one_call.planes == one_by_one.planes) << mode;
    }
}
