// The CSV is written through stdio's buffer; a write that fails (a full disk) is found at the
// latest at the end, and the run reports it.
#include "host/record/positions_recorder.h"

#include <unistd.h>

#include <cerrno>

#include "host/console/standard_streams.h"
#include "host/record/output_lock.h"
#include "host/record/write_error.h"

namespace host {

PositionsRecorder::PositionsRecorder(const std::string& path) : path_(path) {
    if (path == "-") {
        file_ = stdout;
        Write("frame,time,effect,order,pattern,row,tick\n");
        return;
    }
    const int fd = OpenLockedOutput(path, failure_);
    if (fd < 0) return;
    file_ = fdopen(fd, "w");
    if (file_ == nullptr) {
        SetFailure();
        close(fd);
        return;
    }
    Write("frame,time,effect,order,pattern,row,tick\n");
}

PositionsRecorder::~PositionsRecorder() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

void PositionsRecorder::TakeEffectMark(std::string_view name, bool begin, uint64_t) {
    if (begin)
        effect_ = name;
    else if (effect_ == name)
        effect_.clear();
}

void PositionsRecorder::TakeSongPosition(const pc::SongPosition& position) {
    position_ = position;
}

void PositionsRecorder::TakeFrame(const pc::Frame& frame) {
    if (file_ == nullptr || !failure_.empty()) return;
    const double seconds = static_cast<double>(frame.time) / pc::kNanosecondsPerSecond;
    char line[128];
    const int place =
        std::snprintf(line, sizeof line, "%llu,%.6f,%s,",
                      static_cast<unsigned long long>(frame.number), seconds, effect_.c_str());
    if (position_) {
        std::snprintf(line + place, sizeof line - place, "%u,%u,%u,%u\n", position_->order,
                      position_->pattern, position_->row, position_->tick);
    } else {
        std::snprintf(line + place, sizeof line - place, ",,,\n");
    }
    Write(line);
}

void PositionsRecorder::Write(const char* text) {
    if (file_ == stdout) {
        WriteStandard(stdout, text, false);
        return;
    }
    std::fputs(text, file_);
    CheckWritten();
}

void PositionsRecorder::CheckWritten() {
    if (std::ferror(file_)) SetFailure();
}

// errno is still that of the write, the flush or the close that failed.
void PositionsRecorder::SetFailure() {
    if (failure_.empty()) failure_ = CannotWrite(path_, errno);
}

void PositionsRecorder::Finish() {
    if (file_ == nullptr) return;
    if (file_ == stdout) {
        FlushStandard(stdout);
        file_ = nullptr;
        return;
    }
    if (std::fflush(file_) != 0) CheckWritten();
    if (std::fclose(file_) != 0) SetFailure();
    file_ = nullptr;
}

}  // namespace host
