// RIFF/WAVE with one 'fmt ' and one 'data' chunk, every field little-endian whatever the host.
// Written with write(2), not stdio, so that a byte is counted only once the file has taken
// it: a buffered stream reports success for bytes that a later flush may fail to write.
#include "host/record/wav_writer.h"

#include "host/console/standard_streams.h"
#include "host/record/output_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace host {
namespace {

constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kFrameBytes = kChannels * kBitsPerSample / 8;
constexpr uint32_t kHeaderBytes = 44;
constexpr uint16_t kPcmFormat = 1;
// RIFF sizes are 32-bit: stop counting data beyond what the header can state.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes + 8;
// A stream's sizes are not known when its header goes out; readers of piped WAV take the
// largest size as "up to the end of the stream".
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes all of `size` bytes unless the file refuses; `done` tells how many it took.
bool WriteAll(int fd, const uint8_t* bytes, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WavWriter::StandardOutputTakesIt(std::string& error) {
    if (!isatty(STDOUT_FILENO)) return true;
    error = "standard output is a terminal: give --wav a file, or pipe it into a program";
    return false;
}

std::unique_ptr<WavWriter> WavWriter::Open(const std::string& path, std::string& error,
                                           uint32_t rate) {
    const bool to_stdout = path == "-";
    if (to_stdout && !StandardOutputTakesIt(error)) return nullptr;
    const int fd = to_stdout ? STDOUT_FILENO : OpenLockedOutput(path, error);
    if (fd < 0) return nullptr;
    struct stat info = {};
    const bool seekable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::unique_ptr<WavWriter> writer(
        new WavWriter(fd, !to_stdout, seekable, to_stdout ? "standard output" : path, rate));
    // A stream's header goes out at once. A file keeps what it holds until the first frames go
    // out (Replace), so that a run which ends before has cut nothing.
    if (!seekable && !writer->WriteHeader()) {
        error = writer->Reason();
        return nullptr;
    }
    writer->replaced_ = !seekable;
    return writer;
}

// The file emptied and given an empty file's header, which is patched in place later; the
// data follows it.
bool WavWriter::Replace(std::string& error) {
    if (!EmptyOutput(fd_, name_, error)) return false;
    if (!WriteHeader() || lseek(fd_, kHeaderBytes, SEEK_SET) < 0) {
        error = Reason();
        return false;
    }
    replaced_ = true;
    return true;
}

WavWriter::WavWriter(int fd, bool owned, bool seekable, std::string name, uint32_t rate)
    : fd_(fd), owned_(owned), seekable_(seekable), name_(std::move(name)), rate_(rate) {}

WavWriter::~WavWriter() {
    if (fd_ >= 0 && owned_) close(fd_);
}

uint64_t WavWriter::Frames() const {
    return data_bytes_ / kFrameBytes;
}

uint64_t WavWriter::Taken() const {
    return Frames() + pending_.size() / kFrameBytes;
}

void WavWriter::EndAt(uint64_t frames) {
    if (fd_ < 0 || Taken() <= frames) return;
    if (frames >= Frames()) {
        pending_.resize((frames - Frames()) * kFrameBytes);
        return;
    }
    pending_.clear();
    if (!seekable_) return;
    data_bytes_ = frames * kFrameBytes;
    [[maybe_unused]] const int cut = ftruncate(fd_, static_cast<off_t>(kHeaderBytes + data_bytes_));
    WriteHeader();
}

std::string WavWriter::Reason() const {
    return (owned_ ? "cannot write " : "cannot write to ") + name_ + ": " + std::strerror(errno);
}

bool WavWriter::WriteHeader() {
    const uint64_t data = std::min<uint64_t>(Frames() * kFrameBytes, kMaxDataBytes);
    std::array<uint8_t, kHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    Put32(&h[4], seekable_ ? static_cast<uint32_t>(data + kHeaderBytes - 8) : kUnknownSize);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    Put32(&h[16], 16);
    Put16(&h[20], kPcmFormat);
    Put16(&h[22], kChannels);
    Put32(&h[24], rate_);
    Put32(&h[28], rate_ * kFrameBytes);
    Put16(&h[32], kFrameBytes);
    Put16(&h[34], kBitsPerSample);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], seekable_ ? static_cast<uint32_t>(data) : kUnknownSize);
    if (!seekable_) {
        // A stream gets its header once, at the start.
        if (data_bytes_ > 0) return true;
        size_t done = 0;
        return WriteAll(fd_, h.data(), h.size(), done);
    }
    for (size_t done = 0; done < h.size();) {
        const ssize_t n = pwrite(fd_, h.data() + done, h.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WavWriter::WriteOut(std::string& error) {
    if (!replaced_ && !Replace(error)) {
        failure_ = error;
        pending_.clear();
        return false;
    }
    size_t done = 0;
    const bool ok = WriteAll(fd_, pending_.data(), pending_.size(), done);
    const int write_errno = errno;
    data_bytes_ += done;
    pending_.clear();
    if (ok) {
        if (WriteHeader()) return true;
        failure_ = error = Reason();
        return false;
    }
    // The file ends at the last whole frame it took, and the header counts exactly that.
    data_bytes_ -= data_bytes_ % kFrameBytes;
    if (seekable_) {
        [[maybe_unused]] const int cut =
            ftruncate(fd_, static_cast<off_t>(kHeaderBytes + data_bytes_));
        WriteHeader();
    }
    errno = write_errno;
    failure_ = error = Reason();
    // Standard output is watched by the run as a whole: a closed pipe there ends it quietly.
    if (!owned_) NoteStandardFailure(stdout, write_errno);
    return false;
}

bool WavWriter::Write(const int16_t* samples, size_t frames, std::string& error) {
    if (fd_ < 0 || !failure_.empty()) {
        error = failure_.empty() ? name_ + ": already closed" : failure_;
        return false;
    }
    const size_t start = pending_.size();
    pending_.resize(start + frames * kFrameBytes);
    for (size_t i = 0; i < frames * kChannels; ++i)
        Put16(&pending_[start + 2 * i], static_cast<uint16_t>(samples[i]));
    // A write and a header patch a tenth of a second: that much at most goes uncounted if the
    // process dies, none on a stop that reaches Close.
    if (pending_.size() < rate_ / 10 * kFrameBytes) return true;
    return WriteOut(error);
}

bool WavWriter::Close(std::string& error) {
    if (fd_ < 0) return true;
    bool ok = failure_.empty();
    if (!ok) error = failure_;
    if (ok && !pending_.empty()) ok = WriteOut(error);
    if (owned_ && close(fd_) != 0 && ok) {
        error = Reason();
        ok = false;
    }
    fd_ = -1;
    return ok;
}

}  // namespace host
