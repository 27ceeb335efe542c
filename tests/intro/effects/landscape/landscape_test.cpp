// The landscape renderer on small fixtures (rows, spans, flat and blended maps), and the
// whole effect on a machine: its budget, its palette, the blocks given back and the fade.
#include "intro/effects/landscape/landscape.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "intro/effects/landscape/height_map.h"
#include "intro/main/random.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace intro {
namespace {

TEST(Landscape, ViewRowsWidenTowardsTheViewer) {
    BuildViewRows(30 * 256);
    struct Case {
        int d, first_column, width;
    };
    // Depth row d starts at map column (26 - 2d) mod 256 and spans 8 + 4d columns.
    constexpr std::array<Case, 4> cases{{{0, 26, 8}, {13, 0, 60}, {22, 238, 96}, {30, 222, 128}}};
    for (const Case& c : cases) {
        const auto d = static_cast<size_t>(c.d);
        EXPECT_EQ((ViewLeft[d] >> 8) & 0xFF, c.first_column) << c.d;
        EXPECT_EQ((ViewRight[d] - ViewLeft[d]) / 256, c.width) << c.d;
    }
}

TEST(Landscape, RowStepsAndTheClampBelowTheScreen) {
    struct Case {
        uint16_t y0, y1;
        uint8_t c0, c1;
        std::array<uint8_t, 5> ys, colours;  // columns 10 to 14
    };
    const std::array<Case, 3> cases{{
        // 10 rows over 4 columns: a step of 2.5, from the middle of row 10.
        {10, 20, 0, 4, {10, 13, 15, 18, 20}, {0, 1, 2, 3, 4}},
        // Up the screen with the same steps, negated.
        {20, 10, 4, 0, {20, 18, 15, 13, 10}, {4, 3, 2, 1, 0}},
        // Far below the screen: the left end stops at 223, the right one at 222.
        {600, 400, 254, 254, {223, 223, 223, 222, 222}, {254, 254, 254, 254, 254}},
    }};
    for (const Case& c : cases) {
        RowLine.fill({0xEE, 0xEE});
        InterpolateRow(10, c.y0, 14, c.y1, c.c0, c.c1);
        for (int j = 0; j < 5; ++j) {
            const RowPoint point = RowLine[static_cast<size_t>(10 + j)];
            EXPECT_EQ(point.y, c.ys[static_cast<size_t>(j)]) << c.y0 << " column " << 10 + j;
            EXPECT_EQ(point.colour, c.colours[static_cast<size_t>(j)]) << c.y0 << " " << j;
        }
        EXPECT_EQ(RowLine[9].y, 0xEE);
        EXPECT_EQ(RowLine[15].y, 0xEE);
    }
}

class LandscapeBufferTest : public ::testing::Test {
  protected:
    // Room below the picture, so a span that ran past its last row would show.
    LandscapeBufferTest() : buffer(LandscapeBufferBytes + 40 * LandscapeWidth, 0xEE) {
        LandscapeBuffer = buffer.data();
    }
    ~LandscapeBufferTest() override { LandscapeBuffer = nullptr; }
    uint8_t At(int x, int y) const { return buffer[static_cast<size_t>(y * LandscapeWidth + x)]; }
    std::vector<uint8_t> buffer;
};

TEST_F(LandscapeBufferTest, ColumnSpans) {
    struct Case {
        uint8_t ya, yb, ca, cb;
        int first, last;  // rows drawn; first > last for none
    };
    constexpr std::array<Case, 5> cases{{
        {40, 44, 8, 0, 40, 44},
        {150, 220, 0, 70, 150, 199},  // cut at the bottom, colour stepped on to row 220
        {90, 90, 5, 5, 1, 0},         // the nearer row at the same height hides nothing
        {120, 100, 5, 5, 1, 0},       // nor when it lies higher than the farther one
        {210, 230, 5, 5, 1, 0},       // wholly below the screen
    }};
    for (const Case& c : cases) {
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        DrawColumnSpan(7, c.ya, c.yb, c.ca, c.cb);
        for (int y = 0; y < LandscapeHeight + 40; ++y) {
            const bool drawn = y >= c.first && y <= c.last;
            ASSERT_EQ(At(7, y) != 0xEE, drawn) << int{c.ya} << " row " << y;
        }
        for (int x : {6, 8})
            ASSERT_EQ(At(x, 100), 0xEE);
    }
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    DrawColumnSpan(7, 150, 220, 0, 70);  // one colour per row: 70 over 70 rows
    for (int y = 150; y < LandscapeHeight; ++y)
        EXPECT_EQ(At(7, y), y - 150);
    DrawColumnSpan(7, 40, 44, 8, 0);  // down by 2 a row, from the middle of colour 8
    for (int y = 40; y <= 44; ++y)
        EXPECT_EQ(At(7, y), 8 - 2 * (y - 40));
}

class LandscapeMapTest : public LandscapeBufferTest {
  protected:
    LandscapeMapTest() : map(HeightMapBytes, 0) {
        HeightMap = map.data();
        BuildViewRows(30 * 256);
        ViewFrom = 0;
        ViewTo = 128;
        BlendPhase = 0;
    }
    ~LandscapeMapTest() override { HeightMap = nullptr; }
    std::vector<uint8_t> map;
};

// A flat map of value v is drawn in colour v * 255 / 256 (the row weights add up to 255),
// from the highest row line down to the nearest one; above, the buffer is untouched.
TEST_F(LandscapeMapTest, FlatMapColumn) {
    struct Case {
        uint8_t value, colour;
        int top, bottom;
    };
    constexpr std::array<Case, 2> cases{{
        {2, 1, 23, 194},  // low ground lies on the horizon line, the nearest row at 23 + 170 + 1
        {200, 199, 27, 199},  // high ground sinks; the near rows fall below the screen
    }};
    for (const Case& c : cases) {
        std::fill(map.begin(), map.end(), c.value);
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        RenderLandscape(120);
        for (int x : {0, 1, 100, 160, 318, 319}) {
            for (int y = 0; y < LandscapeHeight; ++y) {
                const bool terrain = y >= c.top && y <= c.bottom;
                ASSERT_EQ(At(x, y), terrain ? c.colour : 0xEE)
                    << int{c.value} << " " << x << "," << y;
            }
        }
    }
}

// BlendPhase 0 shows the view at ViewFrom alone, 64 the view at ViewTo alone; one frame past
// 64 the target becomes the start, so the picture goes on from where it was.
TEST_F(LandscapeMapTest, ViewBlendsBetweenTwoPlaces) {
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x)
            map[static_cast<size_t>(y * 256 + x)] = static_cast<uint8_t>(2 + (x * 7 + y * 3) % 200);
    const auto picture = [&](uint16_t from, uint16_t to, uint8_t phase) {
        ViewFrom = from;
        ViewTo = to;
        BlendPhase = phase;
        std::fill(buffer.begin(), buffer.end(), 0);
        RenderLandscape(120);
        return buffer;
    };
    const auto at_from = picture(0x1234, 0x1234, 0);
    const auto at_to = picture(0x4321, 0x4321, 0);
    ASSERT_NE(at_from, at_to);
    EXPECT_EQ(picture(0x1234, 0x4321, 0), at_from);
    EXPECT_EQ(picture(0x1234, 0x4321, 64), at_to);
    const auto halfway = picture(0x1234, 0x4321, 32);
    EXPECT_NE(halfway, at_from);
    EXPECT_NE(halfway, at_to);

    SeedRandom(5);
    const uint16_t next = Random(32768);
    SeedRandom(5);
    picture(0x1234, 0x4321, 65);
    EXPECT_EQ(ViewFrom, 0x4321);
    EXPECT_EQ(ViewTo, next);
    EXPECT_EQ(BlendPhase, 1);
}

class LandscapeEffectTest : public testing_support::MachineTest {
  protected:
    static constexpr Rgb Purple = {12, 2, 8};
    // Each frame: what the heap holds and whether the fade colour is already the purple.
    struct Sample {
        uint32_t heap;
        bool purple;
    };
    static inline std::vector<Sample>* samples = nullptr;
    static inline pc::Machine* current = nullptr;
    static void Record() {
        CountFrame();
        samples->push_back({current->heap().Used(), FadeColor.red == Purple.red &&
                                                        FadeColor.green == Purple.green &&
                                                        FadeColor.blue == Purple.blue});
    }
};

TEST_F(LandscapeEffectTest, RunsItsBudgetGivesItsBlocksBackAndFadesToThePurple) {
    ResetFrameTimer();
    InstallFrameTimer();
    WaitFrame();
    StartFrameTimer();
    pc::BiosSetVideoMode(Mode13h);
    std::vector<Sample> seen;
    samples = &seen;
    current = &machine;
    FadeColor = {0, 0, 0};
    const uint32_t heap_before = machine.heap().Used();
    const std::array<uint8_t, 3> entry0{Dac()[0], Dac()[1], Dac()[2]};
    FrameCallback = Record;

    LandscapeEffect();
    FrameCallback = CountFrame;

    // 1001 frames of terrain, then 33 of fade; the map build takes no frame.
    EXPECT_GE(seen.size(), 1001u + 33u);
    EXPECT_LE(seen.size(), 1001u + 33u + 2u);
    size_t fade_frames = 0;
    for (const Sample& sample : seen) {
        if (sample.purple) {
            ++fade_frames;
            ASSERT_EQ(sample.heap, heap_before);
        } else {
            ASSERT_GE(sample.heap, heap_before + LandscapeBufferBytes + HeightMapBytes);
        }
    }
    EXPECT_GE(fade_frames, 33u);
    EXPECT_EQ(machine.heap().Used(), heap_before);

    EXPECT_EQ(Dac()[0], entry0[0]);
    EXPECT_EQ(Dac()[1], entry0[1]);
    EXPECT_EQ(Dac()[2], entry0[2]);
    for (int i = 1; i < 256; ++i) {
        ASSERT_EQ(Dac()[i * 3], 12) << i;
        ASSERT_EQ(Dac()[i * 3 + 1], 2) << i;
        ASSERT_EQ(Dac()[i * 3 + 2], 8) << i;
    }
    // The ramps it faded from: light pink, dark red, black, and nothing past 244.
    struct Entry {
        int index;
        uint8_t r, g, b;
    };
    constexpr std::array<Entry, 6> ramp{{{1, 62, 42, 47},
                                         {32, 47, 16, 26},
                                         {63, 28, 0, 12},
                                         {124, 0, 0, 0},
                                         {244, 0, 0, 0},
                                         {245, 0, 0, 0}}};
    for (const Entry& e : ramp) {
        const auto i = static_cast<size_t>(e.index * 3);
        EXPECT_EQ(LandscapePalette[i], e.r) << e.index;
        EXPECT_EQ(LandscapePalette[i + 1], e.g) << e.index;
        EXPECT_EQ(LandscapePalette[i + 2], e.b) << e.index;
    }
    // The last picture is still on the screen: sky at the top, terrain at the bottom.
    EXPECT_EQ(Pixel(160, 0), 0);
    EXPECT_NE(Pixel(160, 199), 0);
    RemoveFrameTimer();
}

}  // namespace
}  // namespace intro
