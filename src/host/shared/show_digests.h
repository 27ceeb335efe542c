// The digests of a whole show: every frame's --hash line and the sound card's output in short
// chunks, for checking that a build still plays exactly the show the digests were made from,
// and for naming the first frame or moment where it does not.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"

namespace host {

// The card's output in chunks of at most this many frames (about 0.1 s); a chunk also ends
// where the output rate changes.
constexpr uint32_t kSoundChunkFrames = 4096;

struct SoundChunk {
    uint32_t frames = 0;
    uint32_t rate_millihertz = 0;
    uint64_t digest = 0;  // FNV-1a over the chunk's samples, L and R, 16-bit little-endian
    bool operator==(const SoundChunk&) const = default;
};

struct ShowDigests {
    std::vector<std::string> frames;  // the --hash lines, frame 0 first
    std::vector<SoundChunk> sound;
};

// What a run knows besides its digests, to say where a difference lies.
struct ShowRun {
    ShowDigests digests;
    std::vector<pc::Time> chunk_times;  // virtual time of each chunk's first frame
    std::vector<pc::Time> frame_times;
    // The effects in the order they began: name and first frame.
    std::vector<std::pair<std::string, uint64_t>> effects;
    int exit_code = 0;
    std::string fault;  // why the show did not run to its end, or empty
    double SoundSeconds() const;
};

// Plays the whole show headless on a fresh PC with the time of day `seed` and the card at
// 220h, `keys` typed before the start.
ShowRun PlayShow(std::string_view keys, uint32_t seed);

// The text form checked into the repository: the frame lines, then one "sound FRAMES RATE
// DIGEST" line a chunk; lines starting with '#' are comments.
std::string FormatDigests(const ShowDigests& digests, std::string_view comment);
// Nothing when the text is not in that form.
std::optional<ShowDigests> ParseDigests(std::string_view text);

// The shows the digests are made from: the time of day and the keys typed at the start.
struct CheckedShow {
    std::string_view keys;
    std::string_view digests;  // their text, as checked in
};
constexpr uint32_t kCheckedSeed = 1;

// Plays each show on a fresh PC and holds it against its digests: the line `intro --verify`
// prints ("verified: ..." or the first difference, without a line end), and whether every show
// matched.
struct Verdict {
    bool verified = false;
    std::string line;
};
Verdict VerifyShows(std::span<const CheckedShow> shows);

// The same in parts, for a host that plays the shows at the same time: one show held against
// its digests (the line for its first difference, empty when it matched, and what it played),
// and the verdict of the shows' parts in their order.
struct ShowVerdict {
    std::string difference;
    uint64_t frames = 0;
    double seconds = 0;
};
ShowVerdict VerifyShow(const CheckedShow& show);
Verdict CombineVerdicts(std::span<const ShowVerdict> verdicts);
// A show's verdict as text and back, for one played elsewhere (another process, a worker):
// "FRAMES SECONDS DIFFERENCE", the seconds exact in hexadecimal. Nothing when the text is not
// in that form.
std::string FormatShowVerdict(const ShowVerdict& verdict);
std::optional<ShowVerdict> ParseShowVerdict(std::string_view text);

// "19,218".
std::string Grouped(uint64_t n);

// Empty when `run` matches `expected`; otherwise one sentence naming the first frame (or the
// first moment of the sound) that differs and the effect it falls in.
std::string FirstDifference(const ShowDigests& expected, const ShowRun& run);

}  // namespace host
