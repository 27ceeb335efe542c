// Each stem is a WAV recording of its own, with its own resampler: resampling is linear, so
// the resampled voices still add up to the resampled mix.
#include "host/record/stems_recorder.h"

#include <algorithm>
#include <vector>

#include "host/record/wav_writer.h"
#include "pc/gus.h"

namespace host {
namespace {

// Silence is written in blocks of a tenth of a second.
constexpr size_t kSilenceFrames = WavWriter::kRate / 10;
constexpr uint32_t kSilenceRate = WavWriter::kRate * 1000;

int16_t Saturated(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

StemsRecorder::StemsRecorder(std::string dir) : dir_(std::move(dir)) {
    lock_ = OutputLock::TakeFolder(dir_, "stems", failure_);
    if (!lock_) return;
    for (int v = 0; v < kVoices && failure_.empty(); ++v) {
        voices_[v] = std::make_unique<WavRecorder>(VoicePath(dir_, v));
        failure_ = voices_[v]->Failure();
    }
    if (failure_.empty()) {
        mix_ = std::make_unique<WavRecorder>(MixPath(dir_));
        failure_ = mix_->Failure();
    }
}

std::string StemsRecorder::VoicePath(const std::string& dir, int voice) {
    return dir + "/voice-" + std::to_string(voice) + ".wav";
}

std::string StemsRecorder::MixPath(const std::string& dir) {
    return dir + "/mix.wav";
}

void StemsRecorder::TakeFrame(const pc::Frame& frame) {
    last_frame_time_ = frame.time;
}

AudioBlock StemsRecorder::VoiceBlock(const AudioBlock& block, int voice) {
    voice_samples_.assign(2 * block.frames, 0);
    if (block.card != nullptr) {
        const std::span<const int32_t> whole = block.card->VoiceOutput(voice);
        const size_t first = 2 * block.card_frame;
        const size_t count =
            whole.size() > first ? std::min(whole.size() - first, 2 * block.frames) : 0;
        for (size_t i = 0; i < count; ++i)
            voice_samples_[i] = Saturated(whole[first + i]);
    }
    AudioBlock part = block;
    part.samples = voice_samples_.data();
    return part;
}

template <typename Take>
void StemsRecorder::ForEach(const AudioBlock& block, Take take) {
    // After a file has failed, the others take no more either.
    if (!mix_ || !Failure().empty()) return;
    sound_came_ = true;
    for (int v = 0; v < kVoices; ++v)
        take(*voices_[v], VoiceBlock(block, v));
    take(*mix_, block);
}

void StemsRecorder::TakeSamples(const AudioBlock& block) {
    ForEach(block, [](WavRecorder& wav, const AudioBlock& part) { wav.TakeSamples(part); });
}

void StemsRecorder::SkipSamples(const AudioBlock& block) {
    ForEach(block, [](WavRecorder& wav, const AudioBlock& part) { wav.SkipSamples(part); });
}

void StemsRecorder::Finish() {
    if (mix_ && !sound_came_ && failure_.empty()) {
        const std::vector<int16_t> silence(2 * kSilenceFrames, 0);
        const uint64_t frames = pc::TicksAt(last_frame_time_, WavWriter::kRate);
        for (uint64_t done = 0; done < frames; done += kSilenceFrames) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kSilenceFrames, frames - done));
            const pc::Time time = pc::TimeOfTick(done, WavWriter::kRate);
            ForEach({silence.data(), n, kSilenceRate, time},
                    [](WavRecorder& wav, const AudioBlock& part) { wav.TakeSamples(part); });
        }
    }
    std::vector<WavRecorder*> files;
    for (auto& voice : voices_)
        if (voice) files.push_back(voice.get());
    if (mix_) files.push_back(mix_.get());
    if (Failure().empty()) {
        for (WavRecorder* file : files)
            file->Finish();
        return;
    }
    // One file stopped before the others (a full disk takes the voices written before it in a
    // block and refuses the mix): all end where the shortest does, so that the voices still
    // add up to the mix, sample for sample.
    uint64_t frames = UINT64_MAX;
    for (const WavRecorder* file : files)
        frames = std::min(frames, file->Frames());
    for (WavRecorder* file : files)
        file->FinishAt(frames);
}

std::string StemsRecorder::Failure() const {
    if (!failure_.empty()) return failure_;
    for (const auto& voice : voices_)
        if (voice && !voice->Failure().empty()) return voice->Failure();
    return mix_ ? mix_->Failure() : std::string();
}

}  // namespace host
