// Where the sound card's output goes: resampled to 48 kHz into --wav FILE, and resampled to
// the device's rate into the speakers in window mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio_device.h"
#include "host/resampler.h"
#include "host/wav_writer.h"

namespace host {

class SoundOutput {
  public:
    // Opens the WAV file (when `wav_path` is set) and the sound device (when `speakers`).
    // False with the reason when the file cannot be written; a missing device is only a
    // notice, and the show plays on silently.
    bool Open(const std::string& wav_path, bool speakers, std::string& error);

    // The machine's audio hook: stereo frames at the card's rate.
    void Play(const int16_t* samples, size_t frames, uint32_t rate_millihertz);
    // Writes the resamplers' last frames and closes the file so it plays to its end.
    void Finish();

    // Set when a write to the WAV file failed; the run should stop.
    const std::string& Failure() const { return failure_; }

  private:
    std::unique_ptr<WavWriter> wav_;
    std::unique_ptr<Resampler> wav_resampler_;
    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<Resampler> device_resampler_;
    std::vector<int16_t> converted_;
    std::string failure_;
};

}  // namespace host
