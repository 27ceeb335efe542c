// The file gets its own resampler, apart from the speakers': it is always at 48 kHz, the
// device at whatever rate it opened with.
#include "host/wav_recorder.h"

namespace host {

WavRecorder::WavRecorder(const std::string& path) {
    wav_ = WavWriter::Open(path, failure_);
}

void WavRecorder::TakeSamples(const AudioBlock& block) {
    if (!wav_ || !failure_.empty()) return;
    if (skipping_) {
        // The output frames from the block's time on; what the filter still holds of the
        // skipped sound comes out first and is left out.
        skipping_ = false;
        record_from_ = pc::TicksAt(block.time, WavWriter::kRate);
    }
    Resample(block);
    Write();
}

void WavRecorder::SkipSamples(const AudioBlock& block) {
    if (!wav_ || !failure_.empty()) return;
    skipping_ = true;
    Resample(block);
    Write();
}

void WavRecorder::Resample(const AudioBlock& block) {
    converted_.clear();
    resampler_.Push(block.samples, block.frames, block.rate_millihertz, converted_);
}

// Writes what the resampler gave from `record_from_` on, if not skipping.
void WavRecorder::Write() {
    const uint64_t frames = converted_.size() / 2;
    const uint64_t first = resampled_;
    resampled_ += frames;
    if (frames == 0 || skipping_ || resampled_ <= record_from_) return;
    const uint64_t left_out = record_from_ > first ? record_from_ - first : 0;
    if (!wav_->Write(converted_.data() + 2 * left_out, frames - left_out, failure_) &&
        failure_.empty()) {
        failure_ = "cannot write the WAV file";
    }
}

void WavRecorder::Finish() {
    if (!wav_) return;
    if (failure_.empty()) {
        converted_.clear();
        resampler_.Finish(converted_);
        Write();
    }
    std::string error;
    if (!wav_->Close(error) && failure_.empty()) failure_ = error;
    wav_.reset();
}

}  // namespace host
