// Runs each checked show in turn on a fresh PC and compares it with its digests.
#include "host/app/verify.h"

#include <string>

#include "host/shared/show_digests.h"

// The text of digests/seed1-*.txt, built into the program (cmake/EmbedDigests.cmake).
extern const char kDigestsSeed1Y25[];
extern const char kDigestsSeed1N[];

namespace host {

std::span<const CheckedShow> CheckedShows() {
    // Made at the first call, not at start-up: a view's length is a scan of the whole text,
    // which would bring all of the digests into memory for every run.
    static const CheckedShow shows[] = {
        {"y25", kDigestsSeed1Y25},
        {"n", kDigestsSeed1N},
    };
    return shows;
}

int Verify(std::FILE* out) {
    uint64_t frames = 0;
    double seconds = 0;
    for (const CheckedShow& show : CheckedShows()) {
        const std::optional<ShowDigests> expected = ParseDigests(show.digests);
        if (!expected) {
            std::fprintf(out, "the built-in digests of --keys %s are damaged\n",
                         std::string(show.keys).c_str());
            return 1;
        }
        const ShowRun run = PlayShow(show.keys, kCheckedSeed);
        if (const std::string difference = FirstDifference(*expected, run); !difference.empty()) {
            std::fprintf(out, "differs: --seed %u --keys %s: %s\n", kCheckedSeed,
                         std::string(show.keys).c_str(), difference.c_str());
            return 1;
        }
        frames += run.digests.frames.size();
        seconds += run.SoundSeconds();
    }
    std::fprintf(out, "verified: %s frames and %.1f s of sound identical\n",
                 Grouped(frames).c_str(), seconds);
    return 0;
}

}  // namespace host
