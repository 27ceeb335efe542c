// SDL2's audio device with a callback that copies out of the ring, and silence when it runs dry.
#include "host/sound/audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "host/console/standard_streams.h"

namespace host {
namespace {

constexpr int kChannels = 2;
// The device's own buffer, about 21 ms at 48 kHz. A sound server keeps about one such buffer
// (PulseAudio's target length is SDL's buffer), so this is also what it has in hand when our
// audio thread is late to refill it: at 10 ms a busy or virtual machine gave the server
// dozens of 2.7 ms gaps a show, with none in our own ring.
constexpr uint16_t kDeviceFrames = 1024;
// The ring's level, on top of the device's buffer: what the machine's thread may fall behind
// before the device finds the ring dry. The device takes a buffer at a time, so the ring
// swings by one around its level.
constexpr uint32_t kRingMilliseconds = 30;
// After each underrun the queue is kept this much fuller, at most kMostMargins times: a busy
// host gets 40 ms more at most, and a quiet one keeps the latency it asked for.
constexpr uint32_t kMarginMilliseconds = 10;
constexpr size_t kMostMargins = 4;
// Room for half a second, so a stall of the machine's thread loses nothing.
constexpr size_t kRingFrames = 1 << 15;

// ALSA's library reports every step of a failed open on stderr (eight lines for a PC with no
// sound card) before SDL turns it into one error. SDL loads the library itself when it is
// there; taking the same copy here lets its reports go to a handler that drops them.
extern "C" void DropAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void QuietenAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(DropAlsaReport);
    }
    // Never closed: the handler must stay in place for as long as SDL may use the library.
}

int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(std::string& notice, uint32_t preferred_rate) {
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        notice = std::string("no sound (") + SDL_GetError() + "); the show plays on silently";
        return device;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(preferred_rate);
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kDeviceFrames;
    want.callback = Callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        notice =
            std::string("no sound device (") + SDL_GetError() + "); the show plays on silently";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return device;
    }
    device->device_ = id;
    device->rate_ = static_cast<uint32_t>(have.freq);
    device->buffer_frames_ = have.samples;
    device->ring_.assign(kRingFrames * kChannels, 0);
    device->mask_ = kRingFrames - 1;
    device->start_frames_ = device->rate_ * kRingMilliseconds / 1000 + have.samples / 2;
    device->margin_frames_ = device->rate_ * kMarginMilliseconds / 1000;
    // Running from the start, the device asks for samples at its own pace from the first
    // buffer on; it plays silence until the ring is up to its level.
    SDL_PauseAudioDevice(id, 0);
    // SDL's audio thread reads SDL's hints as it starts, and SDL's list of hints is not safe
    // to change meanwhile: starting the window's video adds to it. The device's first request
    // comes after that reading, and in a few milliseconds; one that asks later than this bound
    // is not waited for.
    for (int i = 0; i < 200 && device->last_pull_.load(std::memory_order_acquire) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return device;
}

AudioDevice::~AudioDevice() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

size_t AudioDevice::Push(const int16_t* samples, size_t frames) {
    if (device_ == 0) return 0;
    const size_t write = write_.load(std::memory_order_relaxed);
    const size_t read = read_.load(std::memory_order_acquire);
    const size_t count = std::min(frames, mask_ + 1 - (write - read));
    for (size_t i = 0; i < count; ++i) {
        const size_t slot = (write + i) & mask_;
        ring_[kChannels * slot] = samples[kChannels * i];
        ring_[kChannels * slot + 1] = samples[kChannels * i + 1];
    }
    write_.store(write + count, std::memory_order_release);
    // Before playback starts the ring's oldest frames would be skipped anyway.
    if (started_.load(std::memory_order_relaxed)) {
        dropped_ += frames - count;
    } else {
        skipped_.fetch_add(frames - count, std::memory_order_relaxed);
    }
    return count;
}

void AudioDevice::SetPaused(bool paused) {
    if (device_ == 0) return;
    // SDL's lock: the callback is not running while the state changes, so a pause never
    // cuts a buffer in two nor counts the ring it leaves as an underrun.
    SDL_LockAudioDevice(device_);
    paused_.store(paused);
    SDL_UnlockAudioDevice(device_);
}

std::chrono::nanoseconds AudioDevice::OutputLatency() const {
    // The device's buffer drains at its rate from the moment it was filled.
    const int64_t since = SteadyNanoseconds() - last_pull_.load(std::memory_order_relaxed);
    const uint64_t played = static_cast<uint64_t>(std::max<int64_t>(since, 0)) * rate_ / 1000000000;
    const size_t unplayed = buffer_frames_ - std::min<uint64_t>(played, buffer_frames_);
    return std::chrono::nanoseconds(
        static_cast<int64_t>((Queued() + unplayed) * uint64_t{1000000000} / rate_));
}

size_t AudioDevice::Queued() const {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

void AudioDevice::Callback(void* context, uint8_t* stream, int length) {
    static_cast<AudioDevice*>(context)->Pull(reinterpret_cast<int16_t*>(stream),
                                             static_cast<size_t>(length) / (kChannels * 2));
}

void AudioDevice::Pull(int16_t* out, size_t frames) {
    // Released: what the thread did before its first request is then seen by Open's wait.
    last_pull_.store(SteadyNanoseconds(), std::memory_order_release);
    if (paused_.load(std::memory_order_relaxed)) {
        std::memset(out, 0, frames * kChannels * 2);
        return;
    }
    size_t read = read_.load(std::memory_order_relaxed);
    const size_t write = write_.load(std::memory_order_acquire);
    // Silence until the ring first holds the latency, so playback starts with a margin. The
    // show waits for a device that asks late, so the ring holds little more by then; one
    // that asks later still (the show waits only so long) finds up to half a second: what is
    // older than the latency is skipped, or the sound would trail the picture by that much
    // for the rest of the show.
    if (!started_.load(std::memory_order_relaxed)) {
        if (write - read < start_frames_) {
            std::memset(out, 0, frames * kChannels * 2);
            return;
        }
        if (const size_t late = write - read - start_frames_; late > start_frames_) {
            skipped_.fetch_add(late, std::memory_order_relaxed);
            read += late;
        }
        started_.store(true, std::memory_order_relaxed);
    }
    const size_t count = std::min(frames, write - read);
    // Loudness grows about as the square of the amplitude's percentage, so 50 % sounds
    // about half as loud: a gain in 1/256 steps of (percent / 100)^2.
    const int percent = volume_.load(std::memory_order_relaxed);
    const int gain = percent * percent * 256 / 10000;
    for (size_t i = 0; i < count; ++i) {
        const size_t slot = (read + i) & mask_;
        out[kChannels * i] = static_cast<int16_t>(ring_[kChannels * slot] * gain / 256);
        out[kChannels * i + 1] = static_cast<int16_t>(ring_[kChannels * slot + 1] * gain / 256);
    }
    if (count < frames) {
        std::memset(out + kChannels * count, 0, (frames - count) * kChannels * 2);
        underruns_.fetch_add(1, std::memory_order_relaxed);
        // A host that held the machine back this long may do so again: keep more queued.
        if (margins_.load(std::memory_order_relaxed) < kMostMargins) margins_.fetch_add(1);
    }
    read_.store(read + count, std::memory_order_release);
}

}  // namespace host
