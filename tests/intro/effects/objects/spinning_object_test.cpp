// The spinning object on a machine: its palette from the shared stream, and the whole effect
// watched frame by frame: page order, the burst schedule, and the frame timer removed.
#include "intro/effects/objects/spinning_object.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "intro/effects/objects/mesh_transform.h"
#include "intro/effects/objects/mode_x.h"
#include "intro/main/random.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace intro {
namespace {

class SpinningObjectTest : public testing_support::MachineTest {};

TEST_F(SpinningObjectTest, PaletteDrawsItsShadesFromTheStream) {
    SeedRandom(1234);
    SetupObjectPalette();
    const auto& dac = Dac();
    EXPECT_EQ(dac[0], 12);
    EXPECT_EQ(dac[1], 2);
    EXPECT_EQ(dac[2], 8);
    SeedRandom(1234);
    for (int entry = 1; entry <= 128; ++entry) {
        // Purple shades first, then the blue ones; each component drawn in turn.
        const bool blue = entry > 64;
        const int red = blue ? Random(10) + 5 : Random(10) + 10;
        const int green = Random(5);
        const int b = blue ? Random(20) + 30 : Random(10) + 10;
        const auto at = static_cast<size_t>(3 * entry);
        ASSERT_EQ(dac[at], red) << entry;
        ASSERT_EQ(dac[at + 1], green) << entry;
        ASSERT_EQ(dac[at + 2], b) << entry;
    }
}

// What one displayed frame showed.
struct Seen {
    uint16_t start;
    bool blank;   // only the background
    bool purple;  // some face of the far half (entries 1..64)
    bool other;   // an entry above 128
};

// The bus speed decides whether the loop keeps up with the display: at 1 us a port access it
// falls a frame behind now and then while the sphere is open, at 4 us it needs three or four
// frames a turn. A turn that covers several frames can reach past m = 110 and, stepping back by
// fewer, count the same burst twice, so only a steady loop keeps to 1823 frames exactly.
struct Speed {
    const char* name;
    pc::Time port_access;
    bool keeps_up;       // never late: the whole schedule to the frame
    bool full_schedule;  // late now and then, never at the top of a burst
};

class SpinningObjectRun : public testing_support::MachineTest,
                          public ::testing::WithParamInterface<Speed> {
  protected:
    SpinningObjectRun() : MachineTest(Config()) {}
    static pc::MachineConfig Config() {
        pc::MachineConfig config = testing_support::NoCardConfig();
        config.profile.port_access = GetParam().port_access;
        return config;
    }
    std::vector<Seen> Run() {
        InitMeshTransform(SphereTransform);
        InitModeX();
        pc::BiosSetVideoMode(Mode13h);
        ResetFrameTimer();
        InstallFrameTimer();
        WaitFrame();
        StartFrameTimer();
        FrameCallback = CountFrame;
        SeedRandom(7);
        std::vector<Seen> seen;
        machine.Hooks().frame = [&](const pc::Frame& frame) {
            Seen s{machine.vga().DisplayedStart(), true, false, false};
            for (const uint8_t p : frame.pixels) {
                s.blank = s.blank && p == 0;
                s.purple = s.purple || (p >= 1 && p <= 64);
                s.other = s.other || p > 128;
            }
            seen.push_back(s);
        };
        SpinningObject();
        machine.Hooks().frame = nullptr;
        return seen;
    }
};

TEST_P(SpinningObjectRun, BurstsSixTimesThenRemovesTheTimer) {
    const std::vector<Seen> seen = Run();

    EXPECT_EQ(FrameCallback, NoFrameAction);
    EXPECT_FALSE(TimerActive);
    EXPECT_NE(pc::GetInterruptVector(8), FrameTimerHandler);

    // The schedule counts displayed frames, however many the loop drew: 1823 of them, less the
    // pages still waiting when the last burst ends the effect.
    EXPECT_LE(seen.size(), 1823u + 2);
    if (GetParam().full_schedule) {
        EXPECT_GE(seen.size(), 1823u - 3);
    }
    ASSERT_GE(seen.size(), 600u);
    // The first flip shows the blank page 0 in the background colour.
    EXPECT_EQ(seen[0].start, 0);
    EXPECT_TRUE(seen[0].blank);
    EXPECT_EQ(Dac()[0], 12);

    // Pages in the order drawn, at most one a frame, around the ring of four; a frame the loop
    // was late for shows its page again.
    size_t repeats = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        if (seen[i].start == seen[i - 1].start) {
            ++repeats;
            continue;
        }
        EXPECT_EQ(seen[i].start, (seen[i - 1].start + ModeXPageBytes) % ModeXPlaneBytes) << i;
    }
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_FALSE(seen[i].other) << i;
    // Intact, only the blue near half shows; drawn frame 302 is the first to open.
    size_t first_open = 0;
    while (first_open < seen.size() && !seen[first_open].purple)
        ++first_open;
    EXPECT_GE(first_open, 302u);
    // A page takes a frame to reach the screen, and a late loop draws it a few frames late.
    EXPECT_LE(first_open, 302u + (GetParam().full_schedule ? 2 : 6));
    if (!GetParam().keeps_up) {
        EXPECT_GT(repeats, 2u);
        return;
    }

    // Each burst opens and closes again; between two the sphere is whole for a single frame,
    // and the sixth ends the effect wide open.
    EXPECT_LE(repeats, 1u);                       // the blank page shown twice at the start
    std::vector<std::pair<size_t, size_t>> open;  // runs of frames with purple faces
    for (size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i].purple) continue;
        if (open.empty() || open.back().second != i - 1)
            open.push_back({i, i});
        else
            open.back().second = i;
    }
    ASSERT_EQ(open.size(), 5u + 1);
    const size_t lag = first_open - 302;
    const size_t closed[] = {823, 1045, 1267, 1489, 1711};  // the drawn frames at m = 0
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(open[k].second, closed[k] - 1 + lag) << k;
        EXPECT_EQ(open[k + 1].first, closed[k] + 1 + lag) << k;
    }
    EXPECT_EQ(open[5].second, seen.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpinningObjectRun,
                         ::testing::Values(Speed{"FastBus", 250, true, true},
                                           Speed{"IsaBus", 1000, false, true},
                                           Speed{"SlowBus", 4000, false, false}),
                         [](const auto& run) { return std::string(run.param.name); });

}  // namespace
}  // namespace intro
