// --wav FILE: the card's output resampled to 48 kHz, written as it comes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/record/recorder.h"
#include "host/record/resampler.h"
#include "host/record/sound_gain.h"
#include "host/record/wav_writer.h"

namespace host {

class WavRecorder : public Recorder {
  public:
    bool WantsPicture(uint64_t) const override { return false; }
    // Creates the file at once, so a path that cannot be written is found before the run;
    // Failure() says why not.
    explicit WavRecorder(const std::string& path, double gain_db = 0);

    void TakeFrame(const pc::Frame&) override {}
    void TakeSamples(const AudioBlock& block) override;
    // Through the resampler, so that the file resumes exactly as the whole show's has it.
    void SkipSamples(const AudioBlock& block) override;
    // Writes the resampler's last frames and patches the header, so the file plays to its end.
    void Finish() override;
    std::string Failure() const override { return failure_; }
    std::optional<Written> Wrote() const override;
    // Frames the file has taken so far.
    uint64_t Frames() const { return wav_ ? wav_->Taken() : 0; }
    // Ends the file after `frames` frames, without the resampler's last ones, and closes it:
    // for a file that must end where another one had to stop.
    void FinishAt(uint64_t frames);

  private:
    void Resample(const AudioBlock& block);
    void Write();

    std::string path_;
    std::unique_ptr<WavWriter> wav_;
    std::optional<uint64_t> kept_;  // frames in the file once it is closed
    // Output frames since power-on, written or not; the file takes those from `record_from_`
    // to before `record_until_`.
    uint64_t resampled_ = 0;
    uint64_t record_from_ = 0;
    uint64_t record_until_ = UINT64_MAX;
    bool skipping_ = false;
    bool took_ = false;  // sound has been recorded
    Resampler resampler_{WavWriter::kRate};
    SoundGain gain_;
    std::vector<int16_t> converted_;
    std::string failure_;
};

}  // namespace host
