// WAV recording of the show's sound: 16-bit stereo PCM, its header kept up to date as the
// data grows, so a run that is stopped at any point leaves a file that plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace host {

class WavWriter {
  public:
    static constexpr uint32_t kRate = 48000;

    // Creates (or truncates) `path` and writes an empty file's header. Null, with the
    // reason in `error`, when the file cannot be written.
    static std::unique_ptr<WavWriter> Open(const std::string& path, std::string& error,
                                           uint32_t rate = kRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends stereo frames (L, R interleaved); the header's sizes follow every tenth of a
    // second. False with the reason in `error` when the disk refuses them.
    bool Write(const int16_t* samples, size_t frames, std::string& error);
    // Patches the header to the last frame and closes.
    bool Close(std::string& error);

    uint64_t Frames() const { return frames_; }

  private:
    WavWriter(std::FILE* file, std::string path, uint32_t rate);
    bool WriteHeader();

    std::FILE* file_;
    std::string path_;
    uint32_t rate_;
    uint64_t frames_ = 0;
    uint64_t patched_ = 0;  // frames the header states
};

}  // namespace host
