// Effect commands, each on a short pattern: the period, volume or order that every tick of
// the row leaves, compared against tables worked out by hand from the commands' rules.
#include "intro/music/effect_commands.h"

#include <vector>

#include "intro/music/module_fixture.h"
#include "intro/music/sequencer.h"

namespace {

using intro::Channels;
using music_fixture::Entry;
using music_fixture::FixtureModule;
using music_fixture::PlayerTest;
using music_fixture::Ramp;

constexpr uint8_t C4 = 0x40, D4 = 0x42;
constexpr uint8_t A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7, H = 8, J = 10, K = 11, L = 12,
                  Q = 17, S = 19, T = 20;

class EffectTest : public PlayerTest {
  protected:
    // One instrument (C2Spd 8363, so C-4 is period 1712); the first row is read at the
    // `speed`-th tick.
    void Play(std::vector<Entry> pattern, uint8_t speed = 6, std::vector<uint8_t> orders = {0, 255},
              int patterns = 1) {
        FixtureModule m;
        music_fixture::FixtureSample long_once = Ramp(5000, 32);
        long_once.loops = false;
        m.samples = {long_once};
        m.patterns.assign(static_cast<size_t>(patterns), {});
        m.patterns[0] = std::move(pattern);
        m.orders = std::move(orders);
        m.speed = speed;
        Load(m);
        Ticks(speed - 1);
    }

    // The period after each tick of the next row.
    std::vector<uint16_t> RowPeriods(int ticks) {
        std::vector<uint16_t> periods;
        for (int i = 0; i < ticks; ++i) {
            Ticks(1);
            periods.push_back(Channels[0].period);
        }
        return periods;
    }
};

TEST_F(EffectTest, ArpeggioCountsItsStepsBackFromTheRowsEnd) {
    // C-4 1712, E-4 1344, G-4 1136; A-4 (1008) +3 is C-5 (848) and +7 is E-5 (672), an
    // octave up.
    const std::vector<uint16_t> speed6 = {1344, 1136, 1712, 1344, 1136, 1712};
    const std::vector<uint16_t> speed7 = {1712, 1344, 1136, 1712, 1344, 1136, 1712};
    const std::vector<uint16_t> wrapped = {848, 672, 1008, 848, 672, 1008};

    Play({{.row = 0, .note = C4, .instrument = 1, .command = J, .info = 0x47}}, 6);
    EXPECT_EQ(RowPeriods(6), speed6);
    Play({{.row = 0, .note = C4, .instrument = 1, .command = J, .info = 0x47}}, 7);
    EXPECT_EQ(RowPeriods(7), speed7);
    Play({{.row = 0, .note = 0x49, .instrument = 1, .command = J, .info = 0x37}}, 6);
    EXPECT_EQ(RowPeriods(6), wrapped);
    EXPECT_EQ(gus.Voice(0).frequency, 364);  // of A-4's 1008
}

TEST_F(EffectTest, VolumeSlidesFineAndCoarse) {
    struct Case {
        uint8_t info;
        int after;  // from 32, after the six ticks of the row
    } cases[] = {
        {0x30, 50},  // up 3 on each tick
        {0x3F, 35},  // up 3 once
        {0xF3, 29},  // down 3 once
        {0x0F, 0},   // down 15 a tick, held at 0
        {0xF0, 64},  // up 15 a tick, held at 64
        {0xF8, 24},  // down 8 once, and nothing on the other ticks
    };
    for (const Case& c : cases) {
        Play({{.row = 0, .note = C4, .instrument = 1, .command = D, .info = c.info}});
        Ticks(6);
        EXPECT_EQ(Channels[0].volume, c.after) << std::hex << int(c.info);
    }
}

TEST_F(EffectTest, SlidesShareTheirMemoryWithTheArpeggio) {
    for (uint8_t command : {D, K, L}) {
        Play({{.row = 0, .note = C4, .instrument = 1, .volume = 20, .command = J, .info = 0x47},
              {.row = 1, .command = command}});
        Ticks(12);
        EXPECT_EQ(Channels[0].volume, 20 + 6 * 4) << int(command);
    }
}

TEST_F(EffectTest, TonePortamentoGlidesWithoutRestartingTheVoice) {
    Play({{.row = 0, .note = C4, .instrument = 1},
          {.row = 1, .note = D4, .instrument = 1, .command = G, .info = 0x10},
          {.row = 2, .note = C4, .instrument = 1, .command = G},  // speed from memory
          {.row = 3, .command = L}});                             // and the target too
    Ticks(6);
    const uint32_t before = gus.Voice(0).position >> 9;
    // D-4 is 1520; 4 x 16 a tick, stopping exactly there, then back up to 1712.
    EXPECT_EQ(RowPeriods(6), (std::vector<uint16_t>{1648, 1584, 1520, 1520, 1520, 1520}));
    EXPECT_GT(gus.Voice(0).position >> 9, before);  // still playing on, not from 0
    EXPECT_EQ(RowPeriods(6), (std::vector<uint16_t>{1584, 1648, 1712, 1712, 1712, 1712}));
    EXPECT_EQ(gus.Voice(0).frequency, 214);
    EXPECT_EQ(RowPeriods(1), (std::vector<uint16_t>{1712}));
}

TEST_F(EffectTest, VibratoBendsTheFrequencyAndLeavesThePeriod) {
    struct Case {
        uint8_t position;
        uint16_t frequency;
    } cases[] = {
        {64, 200},   // sine 255: 1712 + 116
        {192, 230},  // the second half bends down: 1712 - 116
        {96, 204},   // sine 180: 1712 + 84
    };
    for (const Case& c : cases) {
        // Speed 0 keeps the phase where the test puts it.
        Play({{.row = 0, .note = C4, .instrument = 1, .command = H, .info = 0x0F}});
        Channels[0].vibrato_position = c.position;
        Ticks(1);
        EXPECT_EQ(gus.Voice(0).frequency, c.frequency) << int(c.position);
        EXPECT_EQ(Channels[0].period, 1712);
        EXPECT_EQ(Channels[0].vibrato_position, c.position);
    }
    // A speed of 4 moves the phase by 16 a tick; K goes on with the remembered parameters.
    Play({{.row = 0, .note = C4, .instrument = 1, .command = H, .info = 0x4F},
          {.row = 1, .command = K}});
    Ticks(6);
    EXPECT_EQ(Channels[0].vibrato_position, 6 * 16);
    Ticks(6);
    EXPECT_EQ(Channels[0].vibrato_position, 12 * 16);
    EXPECT_EQ(Channels[0].vibrato_params, 0x4F);
}

TEST_F(EffectTest, PatternBreakMovesOnOneOrderAndStartsAtRowZero) {
    struct Case {
        std::vector<Entry> breaks;
        int ticks;  // until the row after the break has been read
    } cases[] = {
        {{{.row = 3, .command = C, .info = 0x20}}, 5},  // the target row is not used
        {{{.row = 3, .channel = 0, .command = C}, {.row = 3, .channel = 4, .command = C}}, 5},
        {{{.row = 63, .command = C}}, 65},
    };
    for (const Case& c : cases) {
        std::vector<Entry> pattern = c.breaks;
        Play(pattern, 1, {0, 1, 0, 255}, 2);
        Ticks(c.ticks);
        EXPECT_EQ(intro::OrderIndex, 1);
        EXPECT_EQ(intro::CurrentRow, 1);
    }
}

TEST_F(EffectTest, SpeedAndTempoChangeAtOnce) {
    Play(
        {{.row = 0, .command = A, .info = 3}, {.row = 0, .channel = 1, .command = T, .info = 150}});
    Ticks(1);
    EXPECT_EQ(intro::Speed, 3);
    EXPECT_EQ(intro::TempoStep, 1572);
    Play({{.row = 0, .command = T, .info = 19}});  // too slow: no change
    Ticks(1);
    EXPECT_EQ(intro::TempoStep, 1310);
}

TEST_F(EffectTest, CommandsThePlayerDoesNotKnowChangeNothing) {
    Play({{.row = 0, .note = C4, .instrument = 1, .volume = 30}});
    Ticks(6);
    const intro::ChannelState plain = Channels[0];
    for (uint8_t command : {B, E, F, Q, S, uint8_t{27}}) {
        Play({{.row = 0,
               .note = C4,
               .instrument = 1,
               .volume = 30,
               .command = command,
               .info = 0x12}});
        Ticks(6);
        const intro::ChannelState& c = Channels[0];
        SCOPED_TRACE(int(command));
        EXPECT_EQ(c.period, plain.period);
        EXPECT_EQ(c.volume, plain.volume);
        EXPECT_EQ(c.slide_memory, 0);
        EXPECT_EQ(c.vibrato_params, 0);
        EXPECT_EQ(c.porta_speed, 0);
        EXPECT_EQ(intro::OrderIndex, 0);
        EXPECT_EQ(intro::Speed, 6);
    }
}

}  // namespace
