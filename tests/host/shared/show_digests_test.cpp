// What the guard says when a run and its digests part: the first differing frame with its
// effect, the first differing moment of the sound, a show or a sound that ends early.
#include "host/shared/show_digests.h"

#include <gtest/gtest.h>

namespace {

// Four frames, two effects, and three chunks of sound at 44.1 kHz, 0.1 s apart.
host::ShowRun SmallRun() {
    // The three lists of times and effects are tied to the digests by position: frame_times[i]
    // belongs to frames[i], chunk_times[i] to sound[i], so a change to one needs the same change
    // to the other.
    host::ShowRun run;
    run.digests.frames = {"0 text 0000000000000001", "1 graphics 0000000000000002",
                          "2 graphics 0000000000000003", "3 graphics 0000000000000004"};
    // Nanoseconds, a frame every 50 ms. The second number of an effect is the frame it begins at:
    // maze-walk has frames 1 and 2, rotozoom has frame 3, and frame 0 comes before either.
    run.frame_times = {0, 50'000'000, 100'000'000, 150'000'000};
    run.effects = {{"maze-walk", 1}, {"rotozoom", 3}};
    run.digests.sound = {{4096, 44'100'000, 11}, {4096, 44'100'000, 12}, {100, 44'100'000, 13}};
    // Each chunk starts where the samples before it end: 4096 / 44100 s is 92,879,818 ns, and 8192
    // / 44100 s is 185,759,637 ns.
    run.chunk_times = {0, 92'879'818, 185'759'637};
    return run;
}

TEST(ShowDigestsTest, TheFirstDifferenceIsNamedWithItsEffect) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below can capture nothing and work only on the
        // digests they are given.
        void (*change)(host::ShowDigests&);
        std::string said;
    };
    // A sound difference is placed at its chunk's start and named with the last frame begun by
    // then: chunk 1 starts at 92.9 ms, after frame 1 (50 ms) and before frame 2 (100 ms). The
    // whole sound lasts 185.76 ms plus 100 samples (2.27 ms), hence 0.188 s.
    const Case cases[] = {
        {"the same", [](host::ShowDigests&) {}, ""},
        {"frame 2 and 3 differ",
         [](host::ShowDigests& d) {
             // Two frames are changed, but only the earlier may be reported.
             d.frames[2] = "2 graphics 00000000000000ff";
             d.frames[3] = "3 graphics 00000000000000ff";
         },
         "frame 2 (maze-walk) differs: \"2 graphics 0000000000000003\", the digests have "
         "\"2 graphics 00000000000000ff\""},
        {"the first frame, before any effect",
         [](host::ShowDigests& d) { d.frames[0] = "0 graphics 0000000000000001"; },
         "frame 0 (the sound-card questions) differs: \"0 text 0000000000000001\", the digests "
         "have \"0 graphics 0000000000000001\""},
        {"the digests go on", [](host::ShowDigests& d) { d.frames.push_back("4 graphics 5"); },
         "the show ends after 4 frames, the digests after 5"},
        {"a frame's sound", [](host::ShowDigests& d) { d.sound[1].digest = 99; },
         "the sound differs from 0.093 s on, within the next 4,096 samples (frame 1, maze-"
         "walk)"},
        {"the sound's rate", [](host::ShowDigests& d) { d.sound[2].rate_millihertz = 38'587'500; },
         "the sound differs from 0.186 s on, within the next 100 samples (frame 3, rotozoom)"},
        {"the sound is cut short", [](host::ShowDigests& d) { d.sound.pop_back(); },
         "the sound lasts 0.188 s, the digests' 0.186 s"},
    };
    for (const Case& c : cases) {
        const host::ShowRun run = SmallRun();
        // The change goes into the copy, so the altered values are what the message says the
        // digests have.
        host::ShowDigests expected = run.digests;
        c.change(expected);
        EXPECT_EQ(host::FirstDifference(expected, run), c.said) << c.what;
    }
    host::ShowRun stopped = SmallRun();
    stopped.fault = "it waited for a key";
    // Compared with its own digests, so the fault alone can make a difference here.
    EXPECT_EQ(host::FirstDifference(stopped.digests, stopped),
              "the show did not run to its end: it waited for a key");
}

TEST(ShowDigestsTest, TheCheckedInFormReadsBackAndRefusesWhatItIsNot) {
    const host::ShowRun run = SmallRun();
    const std::string text = host::FormatDigests(run.digests, "two lines\nof comment");
    // The two comment lines take 12 and 13 characters, which leaves five of the first frame's
    // line.
    EXPECT_EQ(text.substr(0, 30), "# two lines\n# of comment\n0 tex");
    EXPECT_NE(text.find("\nsound 4096 44100000 000000000000000b\n"), std::string::npos);
    const std::optional<host::ShowDigests> back = host::ParseDigests(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames, run.digests.frames);
    EXPECT_EQ(back->sound, run.digests.sound);
    // In turn: no digest, a chunk of no samples, a digest that is not hexadecimal, and a frame
    // line after the sound.
    for (const char* bad : {"sound 4096 44100000\n", "sound 0 44100000 1\n", "sound 1 1 zz\n",
                            "sound 1 1 1\n3 graphics 4\n"}) {
        EXPECT_FALSE(host::ParseDigests(bad)) << bad;
    }
}

// A verdict played elsewhere comes back exactly: the seconds to the last bit, the difference
// with its spaces.
TEST(ShowDigestsTest, AVerdictReadsBackFromItsTextAndRefusesWhatItIsNot) {
    // Neither number of seconds has an exact binary form, so a text rounded to a few decimals
    // would fail the exact comparison below.
    const host::ShowVerdict verdicts[] = {
        {"", 9608, 137.1151062},
        {"differs: --seed 1 --keys n: frame 12 (the maze walk) differs", 0, 0.1},
    };
    for (const host::ShowVerdict& verdict : verdicts) {
        const std::optional<host::ShowVerdict> back =
            host::ParseShowVerdict(host::FormatShowVerdict(verdict));
        ASSERT_TRUE(back) << host::FormatShowVerdict(verdict);
        EXPECT_EQ(back->difference, verdict.difference);
        EXPECT_EQ(back->frames, verdict.frames);
        EXPECT_EQ(back->seconds, verdict.seconds);
    }
    for (const char* bad : {"", "9608", "9608 ", "x 0x1p+0 ", "9608 1.5x "}) {
        EXPECT_FALSE(host::ParseShowVerdict(bad)) << bad;
    }
}

}  // namespace
