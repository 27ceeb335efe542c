// Failures keep the first errno that caused them, for the one sentence the user sees.
#include "host/record/line_file.h"

#include <unistd.h>

#include <cerrno>

#include "host/console/standard_streams.h"
#include "host/record/output_lock.h"
#include "host/record/write_error.h"

namespace host {

LineFile::LineFile(const std::string& path) : path_(path) {
    if (path == "-") {
        file_ = stdout;
        return;
    }
    const int fd = OpenLockedOutput(path, failure_);
    if (fd < 0) return;
    file_ = fdopen(fd, "w");
    if (file_ == nullptr) {
        SetFailure();
        close(fd);
    }
}

LineFile::~LineFile() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

void LineFile::Write(const char* text) {
    if (!Writing()) return;
    if (file_ == stdout) {
        WriteStandard(stdout, text, false);
        return;
    }
    std::fputs(text, file_);
    CheckWritten();
}

void LineFile::CheckWritten() {
    if (std::ferror(file_)) SetFailure();
}

// errno is still that of the write, the flush or the close that failed.
void LineFile::SetFailure() {
    if (failure_.empty()) failure_ = CannotWrite(path_, errno);
}

void LineFile::Finish() {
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
