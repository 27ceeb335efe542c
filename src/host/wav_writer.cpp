// RIFF/WAVE with one 'fmt ' and one 'data' chunk, every field little-endian whatever the host.
#include "host/wav_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace host {
namespace {

// Turns interleaved 16-bit stereo samples into a WAV file whose header is written first, over an
// empty data chunk, and rewritten in place as the data grows. Open writes that header, Write
// appends samples and now and then patches the sizes, and Close patches them a last time. The
// running frame count is the one source for both size fields.
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kHeaderBytes = 44;
constexpr uint16_t kPcmFormat = 1;
// RIFF sizes are 32-bit: stop counting data beyond what the header can state.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes + 8;

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string Reason(const std::string& path) {
    return path + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<WavWriter> WavWriter::Open(const std::string& path, std::string& error,
                                           uint32_t rate) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = Reason(path);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it. From here the writer
    // owns the stream, and the early return below closes it through the destructor.
    std::unique_ptr<WavWriter> writer(new WavWriter(file, path, rate));
    if (!writer->WriteHeader()) {
        error = Reason(path);
        return nullptr;
    }
    return writer;
}

WavWriter::WavWriter(std::FILE* file, std::string path, uint32_t rate)
    : file_(file), path_(std::move(path)), rate_(rate) {}

// Closes without patching, so frames written since the last patch stay uncounted unless Close ran
// first.
WavWriter::~WavWriter() {
    if (file_) std::fclose(file_);
}

bool WavWriter::WriteHeader() {
    // Past the limit the stated size stays put while Write goes on appending.
    const uint64_t data = std::min<uint64_t>(frames_ * kChannels * 2, kMaxDataBytes);
    std::array<uint8_t, kHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    Put32(&h[4], static_cast<uint32_t>(data + kHeaderBytes - 8));
    std::memcpy(&h[8], "WAVEfmt ", 8);
    Put32(&h[16], 16);
    Put16(&h[20], kPcmFormat);
    Put16(&h[22], kChannels);
    Put32(&h[24], rate_);
    // Bytes per second, then bytes per frame: 48000 Hz gives 192000 and 4.
    Put32(&h[28], rate_ * kChannels * kBitsPerSample / 8);
    Put16(&h[32], kChannels * kBitsPerSample / 8);
    Put16(&h[34], kBitsPerSample);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], static_cast<uint32_t>(data));
    if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) return false;
    // Back to the end, or the next samples would overwrite the start of the data.
    if (std::fseek(file_, 0, SEEK_END) != 0) return false;
    return std::fflush(file_) == 0;
}

bool WavWriter::Write(const int16_t* samples, size_t frames, std::string& error) {
    if (!file_) {
        error = path_ + ": already closed";
        return false;
    }
    if (frames == 0) return true;
    std::vector<uint8_t> bytes(frames * kChannels * 2);
    for (size_t i = 0; i < frames * kChannels; ++i) {
        // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
        Put16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        error = Reason(path_);
        return false;
    }
    // Counted only after a complete write, so the header never states frames that were refused.
    frames_ += frames;
    // Patching the header costs a seek and a flush: a tenth of a second at most goes
    // uncounted if the process dies, none on a stop that reaches Close.
    if (frames_ - patched_ < rate_ / 10) return true;
    // At 48000 Hz this is reached once 4800 frames are uncounted.
    patched_ = frames_;
    if (!WriteHeader()) {
        error = Reason(path_);
        return false;
    }
    return true;
}

bool WavWriter::Close(std::string& error) {
    if (!file_) return true;
    const bool flushed = WriteHeader();
    // Runs even if the header failed. fclose ends the stream whatever it returns, so the pointer
    // is cleared either way; a second Close then succeeds and the destructor does nothing.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        error = Reason(path_);
        return false;
    }
    return true;
}

}  // namespace host
