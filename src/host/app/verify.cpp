// Runs each checked show in turn on a fresh PC and compares it with its digests.
#include "host/app/verify.h"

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
    const Verdict verdict = VerifyShows(CheckedShows());
    std::fprintf(out, "%s\n", verdict.line.c_str());
    return verdict.verified ? 0 : 1;
}

}  // namespace host
