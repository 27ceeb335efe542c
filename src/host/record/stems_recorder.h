// --stems DIR: the sound of each card voice that the player uses, one WAV file each
// (DIR/voice-0.wav to voice-5.wav), and their mix (DIR/mix.wav, the same as --wav), all at
// 48 kHz, for looking at one part of the music at a time. The card renders every voice on its
// own before its sum, so the voices add up to the mix within rounding.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/record/output_lock.h"
#include "host/record/recorder.h"
#include "host/record/wav_recorder.h"

namespace host {

class StemsRecorder : public Recorder {
  public:
    static constexpr int kVoices = 6;  // the player's: one per pattern channel

    // Checks that the directory exists and creates its files at once, so that a run does
    // not find out at its end; Failure() says why not.
    explicit StemsRecorder(std::string dir);

    void TakeFrame(const pc::Frame& frame) override;
    void TakeSamples(const AudioBlock& block) override;
    void SkipSamples(const AudioBlock& block) override;
    bool KeepsVoices() const override { return true; }
    // Without a card no sound ever came: the files then hold silence as long as the show.
    void Finish() override;
    std::string Failure() const override;

    static std::string VoicePath(const std::string& dir, int voice);
    static std::string MixPath(const std::string& dir);

  private:
    // Voice v's part of `block`, as a block of its own.
    AudioBlock VoiceBlock(const AudioBlock& block, int voice);
    template <typename Take>
    void ForEach(const AudioBlock& block, Take take);

    std::string dir_;
    std::string failure_;
    std::unique_ptr<OutputLock> lock_;  // the folder is this run's alone
    std::array<std::unique_ptr<WavRecorder>, kVoices> voices_;
    std::unique_ptr<WavRecorder> mix_;
    std::vector<int16_t> voice_samples_;
    bool sound_came_ = false;
    pc::Time last_frame_time_ = 0;
};

}  // namespace host
