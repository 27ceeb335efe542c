// A new kind of output is its own file behind Recorder, and one line here.
#include "host/app/recorders.h"

#include <algorithm>
#include <cstdio>

#include "host/record/contact_sheet.h"
#include "host/record/hash_recorder.h"
#include "host/record/png_recorder.h"
#include "host/record/positions_recorder.h"
#include "host/record/stems_recorder.h"
#include "host/record/wav_recorder.h"
#include "host/video/video_loader.h"

namespace host {
namespace {

void Keep(Recorders& recorders, std::string& error, std::unique_ptr<Recorder> recorder) {
    if (recorder == nullptr) return;
    error = recorder->Failure();
    recorders.Add(std::move(recorder));
}

// Makes no more after the first that cannot start, so no file of the user's is truncated
// for a run that will not happen.
template <typename Kind, typename... Settings>
void Add(Recorders& recorders, std::string& error, Settings&&... settings) {
    if (!error.empty()) return;
    Keep(recorders, error, std::make_unique<Kind>(std::forward<Settings>(settings)...));
}

}  // namespace

void Recorders::Add(std::unique_ptr<Recorder> recorder) {
    list_.push_back(std::move(recorder));
}

void Recorders::TakeFrame(const pc::Frame& frame) {
    for (const auto& recorder : list_)
        recorder->TakeFrame(frame);
}

void Recorders::TakeSamples(const AudioBlock& block) {
    for (const auto& recorder : list_)
        recorder->TakeSamples(block);
}

void Recorders::SkipSamples(const AudioBlock& block) {
    for (const auto& recorder : list_)
        recorder->SkipSamples(block);
}

void Recorders::TakeCut(pc::Time at, pc::Time length) {
    for (const auto& recorder : list_)
        recorder->TakeCut(at, length);
}

void Recorders::TakeEffectMark(std::string_view name, bool begin, uint64_t frame) {
    for (const auto& recorder : list_)
        recorder->TakeEffectMark(name, begin, frame);
}

void Recorders::TakeSongPosition(const pc::SongPosition& position) {
    for (const auto& recorder : list_)
        recorder->TakeSongPosition(position);
}

void Recorders::Finish() {
    for (const auto& recorder : list_)
        recorder->Finish();
}

bool Recorders::WantsPicture(uint64_t number) const {
    return std::any_of(list_.begin(), list_.end(),
                       [number](const auto& recorder) { return recorder->WantsPicture(number); });
}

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

Recorders MakeRecorders(const Options& options, std::string& error,
                        std::function<void(const std::string&)> say) {
    Recorders recorders;
    error.clear();
    if (options.hash) Add<HashRecorder>(recorders, error, stdout, options.frames);
    if (!options.png_dir.empty())
        Add<PngRecorder>(recorders, error, options.png_dir, options.frames);
    if (!options.wav_path.empty()) Add<WavRecorder>(recorders, error, options.wav_path);
    if (!options.record_path.empty() && error.empty()) {
        VideoRecorder::Settings settings;
        settings.path = options.record_path;
        settings.width = options.record_width;
        settings.height = options.record_height;
        settings.frames = options.frames;
        settings.rate = options.record_rate;
        settings.live = !options.headless;
        settings.say = std::move(say);
        Keep(recorders, error, LoadVideoRecorder(settings, error));
    }
    if (!options.contact_sheet_path.empty()) {
        Add<ContactSheet>(recorders, error, options.contact_sheet_path,
                          options.contact_sheet_frames, options.frames);
    }
    if (!options.stems_dir.empty()) Add<StemsRecorder>(recorders, error, options.stems_dir);
    if (!options.positions_path.empty())
        Add<PositionsRecorder>(recorders, error, options.positions_path);
    if (!error.empty()) return {};
    return recorders;
}

}  // namespace host
