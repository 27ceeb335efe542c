// The file gets its own resampler, apart from the speakers': it is always at 48 kHz, the
// device at whatever rate it opened with.
#include "host/record/wav_recorder.h"

#include <algorithm>

namespace host {

WavRecorder::WavRecorder(const std::string& path, double gain_db) : path_(path), gain_(gain_db) {
    wav_ = WavWriter::Open(path, failure_);
}

void WavRecorder::TakeSamples(const AudioBlock& block) {
    if (!wav_ || !failure_.empty()) return;
    if (skipping_) {
        // The output frames from the block's time on; what the filter still holds of the
        // skipped sound comes out first and is left out.
        skipping_ = false;
        record_from_ = pc::TicksAt(block.time, WavWriter::kRate);
        record_until_ = UINT64_MAX;
    }
    took_ = true;
    Resample(block);
    Write();
}

void WavRecorder::SkipSamples(const AudioBlock& block) {
    if (!wav_ || !failure_.empty()) return;
    if (!skipping_) {
        // What the filter still holds of the sound before the skip is recorded, up to the
        // output frame of the skip's first moment.
        skipping_ = true;
        record_until_ = took_ ? pc::TicksAt(block.time, WavWriter::kRate) : 0;
    }
    Resample(block);
    Write();
}

void WavRecorder::Resample(const AudioBlock& block) {
    converted_.clear();
    resampler_.Push(block.samples, block.frames, block.rate_millihertz, converted_);
}

// Writes what the resampler gave from `record_from_` to before `record_until_`.
void WavRecorder::Write() {
    const uint64_t first = resampled_;
    resampled_ += converted_.size() / 2;
    const uint64_t from = std::max(first, record_from_);
    const uint64_t until = std::min(resampled_, record_until_);
    if (until <= from) return;
    gain_.Apply(converted_.data() + 2 * (from - first), 2 * static_cast<size_t>(until - from));
    if (!wav_->Write(converted_.data() + 2 * (from - first), static_cast<size_t>(until - from),
                     failure_) &&
        failure_.empty()) {
        failure_ = "cannot write the WAV file";
    }
}

void WavRecorder::FinishAt(uint64_t frames) {
    if (!wav_) return;
    wav_->EndAt(frames);
    std::string error;
    kept_ = wav_->Taken();
    if (!wav_->Close(error) && failure_.empty()) failure_ = error;
    wav_.reset();
}

void WavRecorder::Finish() {
    if (!wav_) return;
    if (failure_.empty()) {
        converted_.clear();
        resampler_.Finish(converted_);
        Write();
    }
    std::string error;
    kept_ = wav_->Taken();
    if (!wav_->Close(error) && failure_.empty()) failure_ = error;
    wav_.reset();
}

std::optional<Recorder::Written> WavRecorder::Wrote() const {
    // Standard output is the user's own stream, already where they wanted it.
    // A file that took no frame was left as it was.
    if (!kept_ || *kept_ == 0 || path_ == "-") return std::nullopt;
    Written written;
    written.name = path_;
    written.kind = Written::Kind::Sound;
    written.span = *kept_ * pc::kNanosecondsPerSecond / WavWriter::kRate;
    // The 44 bytes of a plain WAV header, then 16-bit stereo frames.
    written.bytes = 44 + *kept_ * 4;
    return written;
}

}  // namespace host
