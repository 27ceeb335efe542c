// The Mode X layer on a machine: the set-up, the start address, and triangles filled into a
// page, looked at plane by plane.
#include "intro/effects/objects/mode_x.h"

#include <gtest/gtest.h>

#include <vector>

#include "intro/display/vga.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace intro {
namespace {

constexpr uint8_t Colour = 77;

class ModeXTest : public testing_support::MachineTest {
  protected:
    void SetUp() override {
        pc::BiosSetVideoMode(Mode13h);
        InitModeX();
        EnterModeX();
    }
    uint8_t ModeXPixel(uint16_t page, int x, int y) {
        return machine.vga().PlaneByte(x % 4, static_cast<uint16_t>(page + 80 * y + x / 4));
    }
    // The drawn columns of a row as (first, last), or (-1, -1) for none; the drawn pixels must
    // be one run.
    std::pair<int, int> Run(int y) {
        int first = -1, last = -1;
        for (int x = 0; x < 320; ++x) {
            if (ModeXPixel(DrawPage, x, y) != Colour) continue;
            if (first < 0) first = x;
            EXPECT_TRUE(last < 0 || last == x - 1) << "gap in row " << y;
            last = x;
        }
        return {first, last};
    }
    int DrawnPixels() {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                n += ModeXPixel(DrawPage, x, y) == Colour;
        return n;
    }
    void Fill(int x0, int y0, int x1, int y1, int x2, int y2) {
        FillColour = Colour;
        FillTriangle(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                     static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
    }
};

TEST_F(ModeXTest, SetUpUnchainsAndClearsAllPlanes) {
    EXPECT_EQ(machine.vga().Sequencer(SeqMemoryMode), 0x06);
    EXPECT_EQ(machine.vga().Crtc(CrtcMaxScanLine), 0x01);
    EXPECT_EQ(machine.vga().Crtc(CrtcUnderlineLocation), 0x00);
    EXPECT_EQ(machine.vga().Crtc(CrtcModeControl), 0xE3);
    // Unchained, a byte at offset A reaches offset A of each enabled plane.
    pc::OutPortWord(SequencerIndex, 0x0500 | SeqMapMask);  // planes 0 and 2
    pc::WriteVideo8(40000, 9);
    EXPECT_EQ(machine.vga().PlaneByte(0, 40000), 9);
    EXPECT_EQ(machine.vga().PlaneByte(1, 40000), 0);
    EXPECT_EQ(machine.vga().PlaneByte(2, 40000), 9);

    pc::OutPortWord(SequencerIndex, 0x0F00 | SeqMapMask);
    pc::FillVideo(0, 0xAA, 65536);
    EnterModeX();
    for (int plane = 0; plane < 4; ++plane)
        for (uint32_t offset = 0; offset < 65536; offset += 997)
            ASSERT_EQ(machine.vga().PlaneByte(plane, static_cast<uint16_t>(offset)), 0);
}

TEST_F(ModeXTest, DisplayStartIsShownFromTheNextFrame) {
    for (const uint16_t page : {uint16_t{48000}, uint16_t{16000}, uint16_t{0}}) {
        DisplayPage = page;
        SetDisplayStart();
        EXPECT_EQ(machine.vga().Crtc(CrtcStartAddressHigh), page >> 8);
        EXPECT_EQ(machine.vga().Crtc(CrtcStartAddressLow), page & 0xFF);
        pc::BiosWait(15000);  // more than one frame
        EXPECT_EQ(machine.vga().DisplayedStart(), page);
    }
}

TEST_F(ModeXTest, TopRowDrawnBottomRowLeft) {
    DrawPage = 32000;
    Fill(20, 10, 40, 10, 30, 20);
    for (int y = 0; y < 200; ++y) {
        const auto [first, last] = Run(y);
        if (y < 10 || y > 19) {
            EXPECT_EQ(first, -1) << y;
        } else {
            EXPECT_EQ(first, 20 + (y - 10)) << y;  // one pixel shorter at each end a row
            EXPECT_EQ(last, 40 - (y - 10)) << y;
        }
    }
    EXPECT_EQ(ModeXPixel(0, 30, 15), 0);  // other pages untouched
}

TEST_F(ModeXTest, TrianglesThatDrawNothing) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"flat", 10, 50, 200, 50, 100, 50},
        {"below the screen", 20, 200, 60, 230, 40, 260},
        {"above the screen", 20, -30, 60, -10, 40, 0},
        {"right of column 310", 312, 50, 319, 50, 312, 60},
        {"left of column 10", 0, 50, 9, 50, 0, 60},
        {"single pixel at 9", 9, 50, 9, 50, 9, 51},
        {"single pixel at 311", 311, 50, 311, 50, 311, 51},
    };
    for (const Case& c : cases) {
        Fill(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(DrawnPixels(), 0) << c.what;
    }
    Fill(10, 50, 10, 50, 10, 51);
    EXPECT_EQ(DrawnPixels(), 1);
    EXPECT_EQ(ModeXPixel(DrawPage, 10, 50), Colour);
}

TEST_F(ModeXTest, ClippedToRowsAndColumns) {
    // Taller than the screen and wider: rows 0..198 from column 10 to 310.
    Fill(-100, -50, 420, -50, 160, 250);
    for (int y = 0; y < 199; ++y) {
        const auto [first, last] = Run(y);
        EXPECT_GE(first, 10) << y;
        EXPECT_LE(last, 310) << y;
    }
    EXPECT_EQ(Run(0), std::make_pair(10, 310));
    EXPECT_EQ(Run(199).first, -1);
}

TEST_F(ModeXTest, EdgeStepsRiseAndFallDifferently) {
    // Rising by one column over three rows, 1/3 in 16.16 never quite reaches it; falling, the
    // step one 65536th larger does.
    struct Case {
        int16_t xs, ys, xe, ye;
        std::vector<int16_t> rows;  // x stored for rows ys.. (clipped to 0..199)
        int first_row;
    };
    const Case cases[] = {
        {100, 10, 101, 13, {100, 100, 100, 100}, 10},
        {101, 10, 100, 13, {101, 101, 101, 100}, 10},
        {0, -2, 8, 2, {4, 6, 8}, 0},            // rows above the screen skipped
        {50, 197, 50, 230, {50, 50, 50}, 197},  // stops at row 199
        // Taller and wider than half the 16-bit range: the step's fraction still comes out
        // right, just under one column a row.
        {-20000, -20000, 20000, 20001, {-1, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        TraceEdge(c.xs, c.ys, c.xe, c.ye, EdgeSlot::Backward);
        for (size_t k = 0; k < c.rows.size(); ++k)
            EXPECT_EQ(EdgeTable[static_cast<size_t>(c.first_row) + k].backward, c.rows[k])
                << c.xs << "," << c.ys << " row " << k;
    }
    EdgeTable[5].forward = 1234;
    TraceEdge(0, 9, 50, 5, EdgeSlot::Forward);  // upward: ignored
    EXPECT_EQ(EdgeTable[5].forward, 1234);
}

}  // namespace
}  // namespace intro
