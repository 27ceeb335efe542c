// A new kind of output is its own file behind Recorder, a line here that makes it, and one
// that claims what it writes.
#include "host/app/recorders.h"

#include <algorithm>
#include <cstdio>

#include "host/app/video_site.h"
#include "host/console/printable.h"
#include "host/record/contact_sheet.h"
#include "host/record/hash_recorder.h"
#include "host/record/output_lock.h"
#include "host/record/png_recorder.h"
#include "host/record/positions_recorder.h"
#include "host/record/sound_worker.h"
#include "host/record/stems_recorder.h"
#include "host/record/trace_recorder.h"
#include "host/record/wav_recorder.h"
#include "host/record/wav_writer.h"
#include "host/video/video_format.h"
#include "host/video/video_loader.h"

namespace host {
namespace {

// Turns a run's options into a list of recorders and passes the run's frames, sound and marks on
// to them. MakeRecorders claims the output files and folders, starts the video recorder, then adds
// the others through Add and Keep, which share one `error` string: once it holds text, nothing
// more is added. Keep overwrites that string with the new recorder's Failure, so it may be called
// only while the string is empty. A failure at any stage leaves the list empty and abandons the
// claims; success hands the claims to the Recorders, whose Finish ends the recorders before it
// tidies up.
void Keep(Recorders& recorders, std::string& error, std::unique_ptr<Recorder> recorder) {
    if (recorder == nullptr) return;
    error = recorder->Failure();
    recorders.Add(std::move(recorder));
}

// Makes no more after the first that cannot start.
template <typename Kind, typename... Settings>
void Add(Recorders& recorders, std::string& error, Settings&&... settings) {
    // Tested before the recorder is built, so its constructor never runs after a failure and Keep
    // cannot overwrite the first reason.
    if (!error.empty()) return;
    Keep(recorders, error, std::make_unique<Kind>(std::forward<Settings>(settings)...));
}

// Every file and folder the options will write, claimed before any recorder opens one; but
// the video's, which the video recorder, made next, locks itself (the module keeps locks of its
// own, apart from the program's) and empties only once its codecs have opened.
bool ClaimOutputs(const Options& o, OutputClaims& claims, std::string& error) {
    // A false return at any step leaves the earlier claims in place; MakeRecorders abandons them
    // all together.
    if (!o.png_dir.empty() && !claims.Folder(o.png_dir, "PNG frames", error)) return false;
    // Standard output has no file to claim, so the test is whether it can take a WAV at all.
    if (WavOnStdout(o)) {
        if (!WavWriter::StandardOutputTakesIt(error)) return false;
    } else if (!o.wav_path.empty() && !claims.File(o.wav_path, error)) {
        return false;
    }
    if (!o.contact_sheet_path.empty() && !claims.File(o.contact_sheet_path, error)) return false;
    if (!o.stems_dir.empty()) {
        // The folder comes before the voice and mix files, which lie inside it.
        if (!claims.Folder(o.stems_dir, "stems", error)) return false;
        for (int voice = 0; voice < StemsRecorder::kVoices; ++voice) {
            if (!claims.File(StemsRecorder::VoicePath(o.stems_dir, voice), error)) return false;
        }
        if (!claims.File(StemsRecorder::MixPath(o.stems_dir), error)) return false;
    }
    // With positions on standard output only the claim is left out: MakeRecorders still makes the
    // recorder from the same path.
    if (!o.positions_path.empty() && !PositionsOnStdout(o) &&
        !claims.File(o.positions_path, error)) {
        return false;
    }
    if (!o.trace_path.empty() && !TraceOnStdout(o) && !claims.File(o.trace_path, error))
        return false;
    return true;
}

}  // namespace

// The order of these calls is the order of every pass-on below. The pointer must not be null, as
// the loops call through it untested; Keep drops a null one first.
void Recorders::Add(std::unique_ptr<Recorder> recorder) {
    list_.push_back(std::move(recorder));
}

// Session leaves out frames passed over by a skip, so the numbers a recorder sees may have gaps.
void Recorders::TakeFrame(const pc::Frame& frame) {
    for (const auto& recorder : list_)
        recorder->TakeFrame(frame);
}

void Recorders::TakeSamples(const AudioBlock& block) {
    for (const auto& recorder : list_)
        recorder->TakeSamples(block);
}

// Session clears the block's `card` first, so a recorder has the mix here but no voices to read.
void Recorders::SkipSamples(const AudioBlock& block) {
    for (const auto& recorder : list_)
        recorder->SkipSamples(block);
}

// For the mark that ends in a cut, Session sends this before TakeEffectMark.
void Recorders::TakeCut(pc::Time at, pc::Time length) {
    for (const auto& recorder : list_)
        recorder->TakeCut(at, length);
}

// Marks come even for effects whose frames are skipped.
void Recorders::TakeEffectMark(std::string_view name, bool begin, uint64_t frame) {
    for (const auto& recorder : list_)
        recorder->TakeEffectMark(name, begin, frame);
}

void Recorders::TakeSongPosition(const pc::SongPosition& position) {
    for (const auto& recorder : list_)
        recorder->TakeSongPosition(position);
}

// Session joins the show's thread before this, so no frame or sample follows. The claims are
// looked at last, because a recorder may still write to its file while finishing; they are null
// when Hold was never called.
void Recorders::Finish() {
    for (const auto& recorder : list_)
        recorder->Finish();
    if (claims_) claims_->RemoveUnused();
}

bool Recorders::WantsPicture(uint64_t number) const {
    return std::any_of(list_.begin(), list_.end(),
                       [number](const auto& recorder) { return recorder->WantsPicture(number); });
}

// Session asks once, after building the machine and before the show starts, to decide whether the
// card keeps each voice's output; an answer that changes later goes unnoticed.
bool Recorders::KeepsVoices() const {
    return std::any_of(list_.begin(), list_.end(),
                       [](const auto& recorder) { return recorder->KeepsVoices(); });
}

std::string Recorders::Failure() const {
    for (const auto& recorder : list_) {
        if (std::string failure = recorder->Failure(); !failure.empty()) return failure;
    }
    return {};
}

// The largest delay, not the sum: 0, 30 and 12 give 30, and an empty list gives 0.
pc::Time Recorders::Behind() const {
    pc::Time most = 0;
    for (const auto& recorder : list_)
        most = std::max(most, recorder->Behind());
    return most;
}

// Recorders with nothing to say are left out, so an index here need not match one in the list.
std::vector<Recorder::Written> Recorders::Wrote() const {
    std::vector<Recorder::Written> written;
    for (const auto& recorder : list_) {
        if (auto output = recorder->Wrote()) written.push_back(std::move(*output));
    }
    return written;
}

Recorders MakeRecorders(const Options& options, std::string& error,
                        std::function<void(const std::string&)> say) {
    // Text left over from the caller would make Add skip every recorder.
    error.clear();
    auto claims = std::make_unique<OutputClaims>();
    if (!ClaimOutputs(options, *claims, error)) {
        claims->Abandon();
        return {};
    }
    // The video first, as the one that may still fail with every other output claimed (its
    // module, FFmpeg's libraries, a codec, its file): before any other has replaced what its
    // file held.
    std::unique_ptr<Recorder> video;
    if (!options.record_path.empty()) {
        VideoRecorder::Settings settings;
        settings.path = options.record_path;
        settings.width = options.record_width;
        settings.height = options.record_height;
        settings.frames = options.frames;
        settings.rate = options.record_rate;
        // Assigns the whole list, so the tags added further down must come after it. Without a
        // seed the title says "unset" and the seed tag is empty; Run fills the seed in beforehand.
        settings.tags = {
            {"title", "intro, seed " + (options.seed ? std::to_string(*options.seed) : "unset") +
                          ", keys " + Printable(options.keys)},
            {"version", VersionText()},
            {"seed", options.seed ? std::to_string(*options.seed) : ""},
            {"keys", Printable(options.keys)},
            {"type_interval", std::to_string(options.type_interval) + " ms"},
            {"command_line", Printable(options.command_line)},
        };
        if (options.for_video_site) {
            settings.hold_answers = VideoSite::kAnswerHold;
            settings.tags.emplace_back(
                "made_for",
                "a video site: " + std::to_string(options.record_rate) +
                    " frames a second; the screen with the last answer held 1 s longer and 1 s "
                    "of silence put in before the music, in this file only (the show's own "
                    "timing goes straight on)");
        }
        // A lossless master keeps the card's own level unless asked; the site's .mp4 is
        // raised to the loudness sites play at.
        const bool lossy = VideoFormatOf(options.record_path) == VideoFormat::Mp4;
        // `louder` raises the sound in any format, for_video_site only in an Mp4.
        if (options.louder || (options.for_video_site && lossy)) {
            settings.sound_gain_db = VideoSite::kSoundGainDb;
            char level[64];
            std::snprintf(level, sizeof level, "raised %.1f dB from the card's own",
                          VideoSite::kSoundGainDb);
            settings.tags.emplace_back("sound_level", level);
        }
        settings.live = !options.headless;
        settings.say = std::move(say);
        video = LoadVideoRecorder(settings, error);
        // The loader can fail in two ways: no recorder and a reason in `error`, or a recorder that
        // reports its own Failure.
        if (video != nullptr && error.empty()) error = video->Failure();
        if (!error.empty()) {
            // The recorder goes before the claims are abandoned, while the other outputs are still
            // held.
            video.reset();
            claims->Abandon();
            return {};
        }
    }
    Recorders recorders;
    if (options.hash) Add<HashRecorder>(recorders, error, stdout, options.frames);
    if (!options.png_dir.empty())
        Add<PngRecorder>(recorders, error, options.png_dir, options.frames);
    // The resampler is a seventh of the machine's time: it runs beside it.
    if (!options.wav_path.empty() && error.empty()) {
        // Only `louder` counts here: a run for a video site raises its Mp4 and leaves the WAV at
        // the card's level.
        const double gain = options.louder ? VideoSite::kSoundGainDb : 0.0;
        // Keep is called directly because Add builds a single object and this is a WavRecorder
        // inside a SoundWorker; hence the test of `error` above.
        Keep(recorders, error,
             std::make_unique<SoundWorker>(std::make_unique<WavRecorder>(options.wav_path, gain)));
    }
    // Made first but listed here, after the hash, PNG and WAV recorders, so it takes each frame
    // after them.
    if (video != nullptr && error.empty()) Keep(recorders, error, std::move(video));
    if (!options.contact_sheet_path.empty()) {
        std::string details = "seed " + (options.seed ? std::to_string(*options.seed) : "unset") +
                              ", keys " + Printable(options.keys);
        // An interval of 50 adds " typed every 50 ms"; at 0 Session types the keys all at once and
        // nothing is added.
        if (options.type_interval > 0)
            details += " typed every " + std::to_string(options.type_interval) + " ms";
        Add<ContactSheet>(recorders, error, options.contact_sheet_path,
                          options.contact_sheet_frames, options.frames, VersionText(), details);
    }
    if (!options.stems_dir.empty()) Add<StemsRecorder>(recorders, error, options.stems_dir);
    if (!options.positions_path.empty())
        Add<PositionsRecorder>(recorders, error, options.positions_path);
    if (!options.trace_path.empty())
        Add<TraceRecorder>(recorders, error, options.trace_path, options.frames);
    if (!error.empty()) {
        // Destroys the recorders already made, the failed one included, before their claims are
        // undone. The claims are still local here, so emptying the list does not touch them.
        recorders = {};
        claims->Abandon();
        return recorders;
    }
    // Only a complete set takes the claims over. `claims_` is declared before `list_`, so on
    // destruction the recorders go first and the claims outlast them.
    recorders.Hold(std::move(claims));
    return recorders;
}

}  // namespace host
