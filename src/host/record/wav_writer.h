// WAV recording of the show's sound: 16-bit stereo PCM. Into a file, the header is kept up to
// date as the data grows and counts only what the file took, so a run that is stopped, or
// whose disk fills, at any point leaves a file that plays. Into a pipe ("-" is standard
// output), the header says the length is unknown, as streaming readers expect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class WavWriter {
  public:
    static constexpr uint32_t kRate = 48000;

    // Whether standard output can take a WAV stream: not a terminal, which would show it as
    // noise. False with one sentence in `error`.
    static bool StandardOutputTakesIt(std::string& error);
    // Creates `path` when missing, or takes standard output for "-". A stream gets its header
    // at once; a file keeps what it held until the first frames go out, which replace it, so
    // that a writer closed with nothing written leaves the file as it was. Null, with the
    // reason in `error`, when the file cannot be written.
    static std::unique_ptr<WavWriter> Open(const std::string& path, std::string& error,
                                           uint32_t rate = kRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends stereo frames (L, R interleaved); they go out, and the header's sizes follow,
    // every tenth of a second. False with the reason in `error` when the file refuses them:
    // the file then ends at the last whole frame it took, and its header says so.
    bool Write(const int16_t* samples, size_t frames, std::string& error);
    // Writes what is held back, patches the header to the last frame and closes.
    bool Close(std::string& error);

    // Frames that reached the file.
    uint64_t Frames() const;
    // Frames taken: those that reached the file and those held back for it.
    uint64_t Taken() const;
    // Before Close: the file ends after `frames` of the frames taken, cut there (a file) and
    // with its header counting them.
    void EndAt(uint64_t frames);
    // The name to show in messages: the path, or "standard output".
    const std::string& Name() const { return name_; }

  private:
    WavWriter(int fd, bool owned, bool seekable, std::string name, uint32_t rate);
    bool Replace(std::string& error);
    bool WriteOut(std::string& error);
    bool WriteHeader();
    std::string Reason() const;

    int fd_;
    bool owned_;     // closed at the end (not standard output)
    bool seekable_;  // a regular file, whose header can be patched
    std::string name_;
    uint32_t rate_;
    std::vector<uint8_t> pending_;  // converted, not yet written
    uint64_t data_bytes_ = 0;       // taken by the file
    bool replaced_ = false;         // the file's old contents gone, its header written
    std::string failure_;           // the first write that failed, for every call after it
};

}  // namespace host
