// Two resamplers, not one shared: the file is always at 48 kHz, the device at whatever rate
// it opened with.
#include "host/sound_output.h"

namespace host {

bool SoundOutput::Open(const std::string& wav_path, bool speakers, std::string& error) {
    if (!wav_path.empty()) {
        wav_ = WavWriter::Open(wav_path, error);
        if (!wav_) return false;
        wav_resampler_ = std::make_unique<Resampler>(WavWriter::kRate);
    }
    if (speakers) {
        device_ = AudioDevice::Open();
        if (device_->Active()) {
            device_resampler_ = std::make_unique<Resampler>(device_->Rate());
        } else {
            device_.reset();
        }
    }
    return true;
}

void SoundOutput::Play(const int16_t* samples, size_t frames, uint32_t rate_millihertz) {
    if (wav_ && failure_.empty()) {
        converted_.clear();
        wav_resampler_->Push(samples, frames, rate_millihertz, converted_);
        if (!converted_.empty() &&
            !wav_->Write(converted_.data(), converted_.size() / 2, failure_) && failure_.empty()) {
            failure_ = "cannot write the WAV file";
        }
    }
    if (device_) {
        converted_.clear();
        device_resampler_->Push(samples, frames, rate_millihertz, converted_);
        // The machine runs level with the wall clock, so a full ring means only a hiccup:
        // what does not fit is dropped rather than waited for.
        if (!converted_.empty()) device_->Push(converted_.data(), converted_.size() / 2);
    }
}

void SoundOutput::Finish() {
    if (wav_) {
        converted_.clear();
        wav_resampler_->Finish(converted_);
        std::string error;
        if (failure_.empty() && !converted_.empty()) {
            wav_->Write(converted_.data(), converted_.size() / 2, error);
        }
        if (!wav_->Close(error) && failure_.empty()) failure_ = error;
        wav_.reset();
    }
    device_.reset();
}

}  // namespace host
