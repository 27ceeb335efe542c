// The file gets its own resampler, apart from the speakers': it is always at 48 kHz, the
// device at whatever rate it opened with.
#include "host/wav_recorder.h"

namespace host {

WavRecorder::WavRecorder(const std::string& path) {
    wav_ = WavWriter::Open(path, failure_);
}

void WavRecorder::TakeSamples(const AudioBlock& block) {
    if (!wav_ || !failure_.empty()) return;
    converted_.clear();
    resampler_.Push(block.samples, block.frames, block.rate_millihertz, converted_);
    Write();
}

void WavRecorder::Write() {
    if (converted_.empty()) return;
    if (!wav_->Write(converted_.data(), converted_.size() / 2, failure_) && failure_.empty()) {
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
