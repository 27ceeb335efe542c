// The sound device of window mode: SDL2 audio fed from a lock-free ring that the machine's
// thread fills and SDL's audio thread empties. Without a device the show plays on silently.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class AudioDevice {
  public:
    // Opens the default output for 16-bit stereo near `preferred_rate`. When there is no
    // device, `notice` says so in a line for the user (no line break) and the device
    // returned discards everything (Active() false).
    static std::unique_ptr<AudioDevice> Open(std::string& notice, uint32_t preferred_rate = 48000);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool Active() const { return device_ != 0; }
    // The rate the device actually runs at: resample to this.
    uint32_t Rate() const { return rate_; }

    // Producer side, one thread only. Queues stereo frames (L, R interleaved); returns how
    // many fitted (a full ring drops the rest). Playback starts once the latency is queued.
    size_t Push(const int16_t* samples, size_t frames);
    // Frames queued and not yet handed to the device.
    size_t Queued() const;
    // How long a frame pushed now waits to be heard: the ring, then what the device's own
    // buffer has not yet played (what the sound server adds beyond that it does not tell us).
    std::chrono::nanoseconds OutputLatency() const;
    // The ring's level to keep: what it holds when playback starts, and a little more after
    // each underrun, up to kMostMargins times.
    size_t TargetLevel() const {
        return start_frames_ + margin_frames_ * margins_.load(std::memory_order_relaxed);
    }
    bool Started() const { return started_.load(std::memory_order_relaxed); }

    // Any thread. Paused, the device plays silence and the ring keeps what it holds.
    void SetPaused(bool paused);
    // 0 to 100 percent, applied as the device takes the samples.
    void SetVolume(int percent) { volume_.store(percent, std::memory_order_relaxed); }

    // Times the device found the ring empty while playing, and frames the full ring lost.
    uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }
    uint64_t Dropped() const { return dropped_; }
    // Frames older than the latency when the device first asked, left unplayed.
    uint64_t Skipped() const { return skipped_.load(std::memory_order_relaxed); }

  private:
    AudioDevice() = default;
    static void Callback(void* context, uint8_t* stream, int length);
    void Pull(int16_t* out, size_t frames);

    uint32_t device_ = 0;  // SDL_AudioDeviceID, 0 when none
    uint32_t rate_ = 48000;
    size_t start_frames_ = 0;   // queued before playback begins
    size_t buffer_frames_ = 0;  // the device's buffer, filled from the ring a buffer at a time
    size_t margin_frames_ = 0;  // added to the level after an underrun
    std::atomic<size_t> margins_{0};
    std::atomic<bool> started_{false};  // the ring reached its level: playback began
    std::atomic<bool> paused_{false};
    std::atomic<int> volume_{100};
    uint64_t dropped_ = 0;  // producer's side
    std::atomic<uint64_t> skipped_{0};
    // Single producer, single consumer: `write_` moves only on the producer's side and
    // `read_` only on the consumer's, both counting frames from the start.
    std::vector<int16_t> ring_;
    size_t mask_ = 0;  // ring frames - 1, a power of two
    std::atomic<size_t> write_{0};
    std::atomic<size_t> read_{0};
    std::atomic<uint64_t> underruns_{0};
    std::atomic<int64_t> last_pull_{0};  // steady clock, nanoseconds: the device's last fill
};

}  // namespace host
