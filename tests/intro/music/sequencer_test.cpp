// The sequencer on a card: when rows are read, how notes, instruments, cuts and volumes
// reach the voices, how the order list wraps, and the period and frequency arithmetic.
#include "intro/music/sequencer.h"

#include "intro/music/module_fixture.h"

namespace {

using intro::Channels;
using intro::VolumeTable;
using music_fixture::FixtureModule;
using music_fixture::PlayerTest;
using music_fixture::Ramp;

constexpr uint8_t C4 = 0x40, C5 = 0x50;

bool Running(const pc::Gus::VoiceState& v) {
    return (v.control & 3) == 0;
}

TEST(Sequencer, TempoStepsAndPeriodsFollowTheirFormulas) {
    struct Tempo {
        uint8_t tempo;
        uint16_t step;
    } tempos[] = {{125, 1310}, {20, 209}, {255, 2673}};
    for (const Tempo& t : tempos) {
        intro::TempoStep = 0;
        intro::SetTempo(t.tempo);
        EXPECT_EQ(intro::TempoStep, t.step) << int(t.tempo);
    }
    intro::SetTempo(19);  // too slow: nothing changes
    EXPECT_EQ(intro::TempoStep, 2673);

    struct Period {
        uint8_t note;
        uint16_t c2spd;
        uint16_t period;
    } periods[] = {
        {C4, 8363, 1712},  {C5, 8363, 848},      // octave 5 of C is 53, not 53.5
        {0x4B, 8363, 896},                       // B-4: 907 >> 4 = 56
        {C4, 16726, 856},  {0x00, 3496, 65526},  // octave 0 fits 16 bits only above C2Spd 3495
    };
    for (const Period& p : periods)
        EXPECT_EQ(intro::NoteToPeriod(p.note, p.c2spd), p.period) << std::hex << int(p.note);
}

TEST_F(PlayerTest, FrequencyIsTheNoteFrequencyOverThirtyNine) {
    intro::Gf1SetPorts(0x220);
    struct Case {
        uint16_t period, control;
    } cases[] = {{1712, 214}, {856, 428}, {848, 432}, {6, 61184}};
    for (const Case& c : cases) {
        intro::SetVoiceFrequency(2, c.period);
        EXPECT_EQ(gus.Voice(2).frequency, c.control) << c.period;
    }
    intro::SetVoiceFrequency(2, 0);  // period 0 changes nothing
    EXPECT_EQ(gus.Voice(2).frequency, 61184);
}

TEST_F(PlayerTest, FirstRowIsReadAtTheSpeedthTickAndStartsItsNotes) {
    FixtureModule m;
    m.samples = {Ramp(100, 40)};
    m.patterns = {{{.row = 0, .channel = 1, .note = C4, .instrument = 1}}};
    Load(m);

    Ticks(5);
    EXPECT_FALSE(Running(gus.Voice(1)));
    EXPECT_EQ(gus.Voice(1).volume, VolumeTable[0]);  // every tick writes every volume
    Ticks(1);
    const pc::Gus::VoiceState v = gus.Voice(1);
    EXPECT_TRUE(Running(v));
    EXPECT_EQ(v.control & intro::Gf1VoiceRunLooped, intro::Gf1VoiceRunLooped);
    EXPECT_EQ(v.frequency, 214);
    EXPECT_EQ(v.loop_start >> 9, 25u);
    EXPECT_EQ(v.end >> 9, 100u);
    EXPECT_LT(v.position >> 9, 25u);  // started at the sample's first byte
    EXPECT_EQ(v.volume, VolumeTable[40]);
}

TEST_F(PlayerTest, NotesInstrumentsCutsAndVolumesReachTheVoice) {
    FixtureModule m;
    music_fixture::FixtureSample once = Ramp(2000, 40);
    once.loops = false;
    music_fixture::FixtureSample fast = Ramp(600, 20);
    fast.c2spd = 16726;
    m.samples = {once, fast, Ramp(24, 64)};
    m.patterns = {{
        {.row = 0, .note = C4, .instrument = 1},
        {.row = 1, .note = 255, .instrument = 2},  // C-4 again, with 2's rate and volume
        {.row = 2, .note = 254, .instrument = 0},  // cut
        {.row = 3, .volume = 10},
        {.row = 4, .note = C5, .instrument = 3, .volume = 50},              // the volume byte wins
        {.row = 5, .note = C4, .instrument = 1, .command = 15, .info = 2},  // from byte 512
        {.row = 6, .note = C4, .instrument = 0, .volume = 255},             // 255: volume unchanged
    }};
    m.speed = 1;
    Load(m);

    struct Expected {
        bool running;
        uint16_t frequency;
        uint8_t volume;
        uint32_t start;  // sample address the voice started from
    } rows[] = {
        {true, 214, 40, 0},     {true, 428, 20, 2000}, {false, 428, 20, 2000},
        {false, 428, 10, 2000}, {true, 432, 50, 2600}, {true, 214, 40, 512},
        {true, 214, 40, 0},
    };
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        Ticks(1);
        const pc::Gus::VoiceState v = gus.Voice(0);
        EXPECT_EQ(Running(v), rows[row].running);
        EXPECT_EQ(v.frequency, rows[row].frequency);
        EXPECT_EQ(v.volume, VolumeTable[rows[row].volume]);
        if (rows[row].running) {
            EXPECT_GE(v.position >> 9, rows[row].start);
            EXPECT_LT(v.position >> 9, rows[row].start + 24);
        }
    }
}

TEST_F(PlayerTest, PatternsFollowTheOrderListWhichStartsAgainAtItsEnd) {
    struct Case {
        std::vector<uint8_t> orders;
        uint8_t notes[3];  // row 0 as read at orders 0, 1 and 2
    } cases[] = {
        {{1, 0, 255, 1}, {0x31, 0x30, 0x31}},  // 255 ends the song
        {{0, 1}, {0x30, 0x31, 0x30}},          // so does the end of the list
    };
    for (const Case& c : cases) {
        FixtureModule m;
        m.samples = {Ramp(24)};
        m.patterns = {{{.row = 0, .note = 0x30, .instrument = 1}},
                      {{.row = 0, .note = 0x31, .instrument = 1}}};
        m.orders = c.orders;
        m.speed = 1;
        Load(m);
        for (int order = 0; order < 3; ++order) {
            Ticks(1);
            EXPECT_EQ(Channels[0].note, c.notes[order]) << order;
            Ticks(63);
            EXPECT_EQ(intro::CurrentRow, 0);
        }
        EXPECT_EQ(intro::OrderIndex, 1);
    }
}

TEST_F(PlayerTest, ChannelsBeyondTheSixthAreStoredButNeverSound) {
    FixtureModule m;
    m.samples = {Ramp(24)};
    m.patterns = {{{.row = 0, .channel = 7, .note = C4, .instrument = 1, .volume = 30}}};
    m.speed = 1;
    Load(m);
    Ticks(1);
    EXPECT_EQ(Channels[7].note, C4);
    EXPECT_EQ(Channels[7].volume, 30);
    EXPECT_TRUE(Channels[7].trigger_pending);
    EXPECT_FALSE(Running(gus.Voice(7)));
    EXPECT_EQ(gus.Voice(7).volume, 0);
}

// What the host is told at each tick is the row being played, where it was read: a break has
// already moved the order on while its own row still plays.
TEST_F(PlayerTest, EachTickReportsTheRowBeingPlayed) {
    FixtureModule m;
    m.samples = {Ramp(24)};
    m.patterns = {{}, {{.row = 1, .command = 3}}};  // C00 in row 1 of pattern 1
    m.orders = {1, 0, 255};
    m.speed = 2;
    Load(m);
    std::vector<pc::SongPosition> told;
    machine.Hooks().song_position = [&](const pc::SongPosition& p) { told.push_back(p); };
    Ticks(7);
    const pc::SongPosition expected[] = {
        // The first tick comes before any row: nothing to tell.
        {0, 1, 0, 0}, {0, 1, 0, 1}, {0, 1, 1, 0}, {0, 1, 1, 1}, {1, 0, 0, 0}, {1, 0, 0, 1},
    };
    ASSERT_EQ(told.size(), std::size(expected));
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].order, expected[i].order) << i;
        EXPECT_EQ(told[i].pattern, expected[i].pattern) << i;
        EXPECT_EQ(told[i].row, expected[i].row) << i;
        EXPECT_EQ(told[i].tick, expected[i].tick) << i;
    }
}

}  // namespace
