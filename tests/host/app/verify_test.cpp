// The bit-exact guard: both checked shows, played whole, against the digests checked into
// the repository. On a difference it names the first frame or moment of sound and its effect.
// INTRO_UPDATE_DIGESTS=1 writes the digests of this build instead (scripts/refresh-digests),
// for a commit that changes the show on purpose and says why.
#include "host/app/verify.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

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

}  // namespace
