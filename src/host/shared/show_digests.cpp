// Plays a whole show to digests, reads and writes their checked-in form, and finds the first
// place where a run and the digests part.
#include "host/shared/show_digests.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "host/shared/frame_hash.h"
#include "intro/main/entry.h"
#include "pc/gus.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host {
namespace {

// The sound's digest is over the samples' little-endian bytes, read straight from memory.
static_assert(std::endian::native == std::endian::little);

constexpr std::string_view kSoundTag = "sound ";

// Cuts the card's blocks into chunks and keeps the digest and start time of each.
class SoundChunker {
  public:
    explicit SoundChunker(ShowRun& run) : run_(run) {}

    // A block may span several chunks and a chunk several blocks. With 3000 frames in the open
    // chunk, a block of 2000 gives it 1096, which fills and closes it, and the other 904 open a
    // new chunk whose start lies 1096 frames after `time`.
    void Add(const int16_t* samples, size_t frames, uint32_t rate_millihertz, pc::Time time) {
        // A chunk has a single rate, from which its length in seconds is worked out, so a change
        // of rate ends it early.
        if (open_ && current_.rate_millihertz != rate_millihertz) Close();
        for (size_t done = 0; done < frames;) {
            if (!open_) {
                open_ = true;
                current_ = {0, rate_millihertz, kFnvOffsetBasis};
                // The time is stored when a chunk opens and the digest when it closes, so
                // chunk_times is one longer than the digests while a chunk is open. Once Close has
                // run, the same index fits both.
                run_.chunk_times.push_back(time + pc::TimeOfTick(done, rate_millihertz, 1000));
            }
            const size_t n = std::min<size_t>(frames - done, kSoundChunkFrames - current_.frames);
            // Left and right samples alternate, so a frame is two int16_t, or four bytes.
            const auto* bytes = reinterpret_cast<const uint8_t*>(samples + 2 * done);
            // Carrying on from the digest so far makes the result independent of how the card cuts
            // its output into blocks.
            current_.digest = Fnv1a(std::span(bytes, 4 * n), current_.digest);
            current_.frames += static_cast<uint32_t>(n);
            done += n;
            if (current_.frames == kSoundChunkFrames) Close();
        }
    }

    // Does nothing between chunks, so it can follow a chunk that has just filled up. At the end of
    // a run it stores the last, shorter chunk.
    void Close() {
        if (!open_) return;
        run_.digests.sound.push_back(current_);
        open_ = false;
    }

  private:
    ShowRun& run_;
    SoundChunk current_;
    bool open_ = false;
};

// The frames of a run whose pictures are new, kept until there are enough to hash side by
// side (FrameDigests), and each frame's line once the digest of its picture is made.
class FrameLines {
  public:
    explicit FrameLines(std::vector<std::string>& lines) : lines_(lines) {}

    void Add(const pc::Frame& frame) {
        // A quarter of the show's frames show the picture of the frame before, and the digest
        // is most of what checking a frame costs: a frame whose picture version and mode are
        // the last one's has its digest.
        if (pictures_ == 0 || frame.mode != last_mode_ || frame.picture_version != last_version_) {
            // A full batch is hashed only when the next new picture needs a slot; what is left at
            // the end falls to Finish.
            if (waiting_ == kBatch) Hash();
            // The slots are used again for later batches, so a graphics picture may sit beside
            // cells and a cursor left from an earlier text one.
            pc::Frame& copy = batch_[waiting_++];
            copy.mode = frame.mode;
            copy.pixels = frame.pixels;
            copy.dac = frame.dac;
            if (frame.mode == pc::Frame::Mode::Text) {
                copy.cells = frame.cells;
                copy.cursor_column = frame.cursor_column;
                copy.cursor_row = frame.cursor_row;
            }
            last_mode_ = frame.mode;
            last_version_ = frame.picture_version;
            ++pictures_;
        }
        // The index points at a digest that may not be made yet. Picture versions 5, 5, 6 in one
        // mode give the indices 0, 0, 1, and Hash later appends digests in that same order.
        frames_.push_back({frame.number, frame.mode, pictures_ - 1});
    }

    // Makes every line, in frame order.
    void Finish() {
        // The last batch is usually only partly full and has no digests yet, while the lines below
        // look up every picture.
        Hash();
        for (const Shown& shown : frames_)
            lines_.push_back(HashLine(shown.number, shown.mode, digests_[shown.picture]));
    }

  private:
    static constexpr size_t kBatch = 16;

    void Hash() {
        std::array<const pc::Frame*, kBatch> pictures;
        for (size_t i = 0; i < waiting_; ++i)
            pictures[i] = &batch_[i];
        const size_t first = digests_.size();
        // Grown before the span is taken, because growing can move the digests. Appending in batch
        // order keeps picture k at digests_[k].
        digests_.resize(first + waiting_);
        FrameDigests(std::span(pictures.data(), waiting_), std::span(digests_).subspan(first));
        waiting_ = 0;
    }

    struct Shown {
        uint64_t number;
        pc::Frame::Mode mode;
        size_t picture;  // index into digests_
    };
    std::vector<std::string>& lines_;
    std::vector<Shown> frames_;
    std::vector<uint64_t> digests_;  // one a picture, in order
    std::vector<pc::Frame> batch_ = std::vector<pc::Frame>(kBatch);
    size_t waiting_ = 0;
    size_t pictures_ = 0;
    // The starting values of these two are never compared: with pictures_ at 0, Add takes the
    // first frame as new.
    pc::Frame::Mode last_mode_ = pc::Frame::Mode::Text;
    uint64_t last_version_ = 0;
};

std::string Seconds(pc::Time t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(t) / 1e9);
    return text;
}

// The effect running at `frame`, or the console questions before the first.
std::string EffectAt(const ShowRun& run, uint64_t frame) {
    std::string name = "the sound-card questions";
    // The effects are in the order they began, so the last one that has started by `frame` wins,
    // also when two begin at the same frame.
    for (const auto& [effect, first] : run.effects) {
        if (first <= frame) name = effect;
    }
    return name;
}

// The frame on the screen at virtual time `t`.
uint64_t FrameAt(const ShowRun& run, pc::Time t) {
    // Needs ascending frame times. The search finds the first frame later than `t`, and the one
    // before it is on the screen: with times 0, 14 and 28, `t` = 14 finds index 2 and gives frame
    // 1. A time before the first frame gives 0.
    const auto after = std::upper_bound(run.frame_times.begin(), run.frame_times.end(), t);
    return after == run.frame_times.begin()
               ? 0
               : static_cast<uint64_t>(after - run.frame_times.begin() - 1);
}

double ChunkSeconds(const std::vector<SoundChunk>& sound) {
    double seconds = 0;
    for (const SoundChunk& chunk : sound)
        seconds += chunk.frames * 1000.0 / chunk.rate_millihertz;
    return seconds;
}

// Takes the text up to the next space as one number and removes it with that space, even when it
// fails. "12 34" gives 12 and leaves "34". The whole field must be a number, so "12x" fails, and
// so does the empty field between two spaces.
template <typename T>
bool ParseField(std::string_view& text, T& value, int base = 10) {
    const size_t space = text.find(' ');
    const std::string_view field = text.substr(0, space);
    const auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), value, base);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

}  // namespace

std::string Grouped(uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come make whole groups of three: in 19218 that is
        // at i = 2, with three left. The test of i keeps 218 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

double ShowRun::SoundSeconds() const {
    return ChunkSeconds(digests.sound);
}

ShowRun PlayShow(std::string_view keys, uint32_t seed) {
    ShowRun run;
    SoundChunker chunker(run);
    pc::MachineConfig config;
    config.time_of_day = seed;
    pc::MachineHooks hooks;
    // The hooks hold references to `run`, `chunker` and `lines`, so all three are declared before
    // the machine and outlive it.
    FrameLines lines(run.digests.frames);
    hooks.frame = [&run, &lines](const pc::Frame& frame) {
        lines.Add(frame);
        run.frame_times.push_back(frame.time);
    };
    hooks.console_out = [](std::string_view) {};
    hooks.console_err = [](std::string_view) {};
    hooks.key_wait = [] { return false; };
    hooks.effect = [&run](std::string_view name, bool begin, uint64_t frame) {
        if (begin) run.effects.emplace_back(std::string(name), frame);
    };
    hooks.audio = [&chunker](const int16_t* samples, size_t frames, uint32_t rate, pc::Time time) {
        chunker.Add(samples, frames, rate, time);
    };
    pc::Machine machine(config, std::move(hooks));
    machine.keyboard().Type(std::string(keys).c_str());
    machine.Bind();
    // A ProgramExit is an ending like a plain return and only sets the exit code. The other two
    // set `fault`, which FirstDifference reports before it compares anything.
    try {
        run.exit_code = intro::RunIntro();
    } catch (const pc::ProgramExit& exit) {
        run.exit_code = exit.code;
    } catch (const pc::NoKeysLeft&) {
        run.fault = "it waited for a key";
    } catch (const pc::MachineFault& fault) {
        run.fault = fault.what();
    }
    // The order matters: the flush can still send samples to the chunker, so the last chunk is
    // closed after it. This also runs after a fault, so the digests hold what was played up to
    // then.
    if (pc::Gus* card = machine.gus()) card->FlushAudio();
    chunker.Close();
    lines.Finish();
    return run;
}

// The digests are parsed first, so damaged ones are reported without playing the show. A verdict
// with a difference leaves frames and seconds at 0.
ShowVerdict VerifyShow(const CheckedShow& show) {
    const std::string keys(show.keys);
    const std::optional<ShowDigests> expected = ParseDigests(show.digests);
    if (!expected) return {"the built-in digests of --keys " + keys + " are damaged"};
    const ShowRun run = PlayShow(show.keys, kCheckedSeed);
    if (const std::string difference = FirstDifference(*expected, run); !difference.empty()) {
        return {"differs: --seed " + std::to_string(kCheckedSeed) + " --keys " + keys + ": " +
                difference};
    }
    return {{}, run.digests.frames.size(), run.SoundSeconds()};
}

// The first difference in the order of the span wins, whichever show finished first. With no
// verdicts at all the result is verified, with 0 frames.
Verdict CombineVerdicts(std::span<const ShowVerdict> verdicts) {
    uint64_t frames = 0;
    double seconds = 0;
    for (const ShowVerdict& verdict : verdicts) {
        if (!verdict.difference.empty()) return {false, verdict.difference};
        frames += verdict.frames;
        seconds += verdict.seconds;
    }
    char sound[48];
    std::snprintf(sound, sizeof sound, "%.1f s", seconds);
    return {true, "verified: " + Grouped(frames) + " frames and " + sound + " of sound identical"};
}

// The difference goes last because it contains spaces itself. When it is empty the text still ends
// in the space that ParseShowVerdict looks for.
std::string FormatShowVerdict(const ShowVerdict& verdict) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%llu %a ",
                  static_cast<unsigned long long>(verdict.frames), verdict.seconds);
    return numbers + verdict.difference;
}

std::optional<ShowVerdict> ParseShowVerdict(std::string_view text) {
    ShowVerdict verdict;
    if (!ParseField(text, verdict.frames)) return std::nullopt;
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // strtod needs a terminated string, which a view into the text is not. The check of `end`
    // below refuses a field with anything after the number.
    const std::string seconds(text.substr(0, space));
    char* end = nullptr;
    verdict.seconds = std::strtod(seconds.c_str(), &end);
    if (seconds.empty() || end != seconds.c_str() + seconds.size()) return std::nullopt;
    verdict.difference = std::string(text.substr(space + 1));
    return verdict;
}

Verdict VerifyShows(std::span<const CheckedShow> shows) {
    std::vector<ShowVerdict> verdicts;
    for (const CheckedShow& show : shows) {
        verdicts.push_back(VerifyShow(show));
        // The first difference is the verdict: the shows after it need not play.
        if (!verdicts.back().difference.empty()) break;
    }
    return CombineVerdicts(verdicts);
}

std::string FormatDigests(const ShowDigests& digests, std::string_view comment) {
    std::string text;
    for (size_t start = 0; start < comment.size();) {
        const size_t end = std::min(comment.find('\n', start), comment.size());
        text += "# ";
        text += comment.substr(start, end - start);
        text += '\n';
        // Steps over the line end; after the last line this passes the size and ends the loop, so
        // a final line end in the comment adds no empty "# " line.
        start = end + 1;
    }
    for (const std::string& line : digests.frames) {
        text += line;
        text += '\n';
    }
    for (const SoundChunk& chunk : digests.sound) {
        char line[64];
        // At most 45 characters with the line end: two numbers of up to 10 digits and a digest
        // padded to 16.
        std::snprintf(line, sizeof line, "sound %u %u %016llx\n", chunk.frames,
                      chunk.rate_millihertz, static_cast<unsigned long long>(chunk.digest));
        text += line;
    }
    return text;
}

// Empty text, or comments alone, gives empty digests rather than nothing.
std::optional<ShowDigests> ParseDigests(std::string_view text) {
    ShowDigests digests;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The smaller of the two lets the last line go without a line end.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with(kSoundTag)) {
            line.remove_prefix(kSoundTag.size());
            SoundChunk chunk;
            // Fields beyond the third are refused, and so are zeros: a chunk is never stored
            // empty, and ChunkSeconds divides by the rate.
            if (!ParseField(line, chunk.frames) || !ParseField(line, chunk.rate_millihertz) ||
                !ParseField(line, chunk.digest, 16) || !line.empty() || chunk.frames == 0 ||
                chunk.rate_millihertz == 0) {
                return std::nullopt;
            }
            digests.sound.push_back(chunk);
        } else {
            if (!digests.sound.empty()) return std::nullopt;  // frames come first
            // Kept as it stands, unchecked: a garbled frame line shows up later as a difference in
            // FirstDifference.
            digests.frames.emplace_back(line);
        }
    }
    return digests;
}

std::string FirstDifference(const ShowDigests& expected, const ShowRun& run) {
    if (!run.fault.empty()) return "the show did not run to its end: " + run.fault;
    const std::vector<std::string>& frames = run.digests.frames;
    // The shared part is compared before the lengths, so a run that both goes wrong and ends early
    // is reported at its first wrong frame. The sound below is handled likewise, and only once all
    // frames match.
    const size_t common = std::min(frames.size(), expected.frames.size());
    for (size_t i = 0; i < common; ++i) {
        if (frames[i] != expected.frames[i]) {
            return "frame " + Grouped(i) + " (" + EffectAt(run, i) + ") differs: \"" + frames[i] +
                   "\", the digests have \"" + expected.frames[i] + "\"";
        }
    }
    if (frames.size() != expected.frames.size()) {
        return "the show ends after " + Grouped(frames.size()) + " frames, the digests after " +
               Grouped(expected.frames.size());
    }
    const std::vector<SoundChunk>& sound = run.digests.sound;
    const size_t chunks = std::min(sound.size(), expected.sound.size());
    for (size_t i = 0; i < chunks; ++i) {
        if (sound[i] != expected.sound[i]) {
            const pc::Time t = run.chunk_times[i];
            // A digest tells only that something in the chunk differs, so the message gives the
            // chunk's start and its length as the bounds.
            return "the sound differs from " + Seconds(t) + " on, within the next " +
                   Grouped(sound[i].frames) + " samples (frame " + Grouped(FrameAt(run, t)) + ", " +
                   EffectAt(run, FrameAt(run, t)) + ")";
        }
    }
    if (sound.size() != expected.sound.size()) {
        char text[96];
        std::snprintf(text, sizeof text, "the sound lasts %.3f s, the digests' %.3f s",
                      run.SoundSeconds(), ChunkSeconds(expected.sound));
        return text;
    }
    return {};
}

}  // namespace host
