// The sound room (src/host/sound): what is heard in window mode. It owns the SDL audio device
// and the sound output that keeps it fed from the card's blocks, resampled to the device's
// rate. Headless runs never open it.
//
// The speakers of window mode: the card's output resampled to the device's rate, the rate
// nudged so the device's queue stays at its level.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/record/recorder.h"
#include "host/record/resampler.h"
#include "host/sound/audio_device.h"

namespace host {

class SoundOutput {
  public:
    // Opens the sound device; a missing one is only `notice`, and the show plays on silently.
    // The show may already be playing: what comes before the device is open goes unheard.
    void Open(std::string& notice);

    // Queues a block of the card's output; does nothing without a device.
    void Play(const AudioBlock& block);
    // Play's thread: a block of sound that a skip leaves unheard, queued only while the device
    // has less than its level, so that it does not run dry while the machine runs past the
    // skipped part: the show's sound goes on a moment longer, and the next effect's follows it
    // without a gap of silence.
    void Bridge(const AudioBlock& block);
    void Close();

    // Any thread. Paused, the device plays silence and keeps what it has queued.
    void SetPaused(bool paused);
    // 0 to 100 percent.
    void SetVolume(int percent);

    // Play's thread: the device has its start level queued and has not yet begun to take it.
    // A sound server may ask for its first samples a second or more after the open (a null
    // sink wakes on its own schedule, a Bluetooth one connects): the show waits meanwhile,
    // rather than run ahead of what is heard and lose its first sound.
    bool WaitingToStart() const;

    // Play's thread: how long from now until the sound of show time `time` is heard, given
    // what has been queued; zero without a device.
    std::chrono::nanoseconds LatencyOf(pc::Time time) const;

    // How the sound device fared, for --verbose; empty without one.
    std::string DeviceReport() const;

  private:
    // Keeps the device's ring at its level by stretching or squeezing the resampler's output
    // a little: the card's clock (ours) and the device's are never quite the same, and the
    // machine delivers in bursts.
    void ControlRate();

    std::unique_ptr<AudioDevice> device_;
    std::atomic<bool> ready_{false};  // device_ and resampler_ are set: Play may use them
    std::unique_ptr<Resampler> resampler_;
    std::vector<int16_t> converted_;
    pc::Time queued_until_ = 0;  // show time at the end of the last block played
    double level_ = 0;           // the ring's level, smoothed, in frames
    double least_factor_ = 1.0, most_factor_ = 1.0;
    uint32_t device_rate_ = 0;
    uint64_t underruns_ = 0, dropped_ = 0, skipped_ = 0;  // at Close
};

}  // namespace host
