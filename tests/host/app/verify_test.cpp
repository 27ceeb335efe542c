// The bit-exact guard: both checked shows, played whole, against the digests checked into
// the repository. On a difference it names the first frame or moment of sound and its effect.
// INTRO_UPDATE_DIGESTS=1 writes the digests of this build instead (scripts/refresh-digests),
// for a commit that changes the show on purpose and says why.
#include "host/app/verify.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/shared/show_digests.h"

namespace {

std::string DigestsPath(std::string_view keys) {
    return std::string(INTRO_SOURCE_DIR) + "/digests/seed1-" + std::string(keys) + ".txt";
}

TEST(VerifyTest, BothShowsPlayExactlyAsTheirCheckedInDigests) {
    const bool update = std::getenv("INTRO_UPDATE_DIGESTS") != nullptr;
    std::string written;
    for (const host::CheckedShow& show : host::CheckedShows()) {
        const host::ShowRun run = host::PlayShow(show.keys, host::kCheckedSeed);
        ASSERT_EQ(run.fault, "") << "--keys " << show.keys;
        if (update) {
            std::ofstream(DigestsPath(show.keys), std::ios::binary) << host::FormatDigests(
                run.digests, "intro --headless --seed 1 --keys " + std::string(show.keys) +
                                 ": every frame's --hash line, then the card's output\n"
                                 "in chunks: sound FRAMES RATE-IN-MHZ FNV-1A-OF-THE-SAMPLES");
            written.append(" ").append(DigestsPath(show.keys));
            continue;
        }
        const std::optional<host::ShowDigests> expected = host::ParseDigests(show.digests);
        ASSERT_TRUE(expected) << "the built-in digests of --keys " << show.keys;
        EXPECT_EQ(host::FirstDifference(*expected, run), "") << "--keys " << show.keys;
    }
    // The program holds the digests it was built with, not those just written: nothing was
    // compared, and a pass would say that something was.
    if (update) GTEST_SKIP() << "INTRO_UPDATE_DIGESTS wrote" << written << "; nothing compared";
}

// The shows after the first play in processes of their own: what they played and how they
// differ comes back, and the verdict is the first difference in the shows' order.
TEST(VerifyTest, ShowsPlayedAtTheSameTimeGiveTheVerdictOfTheirOrder) {
    const host::CheckedShow n = host::CheckedShows()[1];
    const host::CheckedShow damaged{"n", "not digests\nsound 0 0 0\n"};
    struct Case {
        std::vector<host::CheckedShow> shows;
        int exit_code;
        std::string line;
    };
    const Case cases[] = {
        // Each process's frames and seconds add up.
        {{n, n}, 0, "verified: 19,216 frames and 274.2 s of sound identical\n"},
        // The second's difference, from its own process.
        {{n, damaged}, 1, "the built-in digests of --keys n are damaged\n"},
        {{damaged, n}, 1, "the built-in digests of --keys n are damaged\n"},
    };
    for (const Case& c : cases) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(host::Verify(out, c.shows), c.exit_code);
        std::rewind(out);
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
        std::fclose(out);
        EXPECT_EQ(line, c.line);
    }
}

}  // namespace
