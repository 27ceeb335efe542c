// Failures keep the first errno that caused them, for the one sentence the user sees.
#include "host/record/line_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/console/standard_streams.h"
#include "host/record/output_lock.h"
#include "host/record/write_error.h"

namespace host {
namespace {

// Lines gathered before they go out: some eighty of the positions' rows, as much as stdio's
// buffer would hold.
constexpr size_t kGatheredBytes = 4096;

}  // namespace

LineFile::LineFile(const std::string& path) : path_(path) {
    if (path == "-") {
        to_stdout_ = true;
        return;
    }
    fd_ = OpenLockedOutput(path, failure_);
}

LineFile::~LineFile() {
    if (fd_ >= 0) close(fd_);
}

void LineFile::Write(const std::string& text) {
    if (!Writing()) return;
    if (!to_stdout_ && !replaced_) {
        if (!EmptyOutput(fd_, path_, failure_)) return;
        replaced_ = true;
    }
    pending_ += text;
    if (pending_.size() >= kGatheredBytes) WriteOut();
}

// Standard output goes the way of the --hash lines, whose failures the run finds itself.
void LineFile::WriteOut() {
    if (to_stdout_) {
        WriteStandard(stdout, pending_, false);
        pending_.clear();
        return;
    }
    size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int reason = n == 0 ? ENOSPC : errno;
            // The file ends at the last whole line it took.
            const size_t line_end = done == 0 ? std::string::npos : pending_.rfind('\n', done - 1);
            const size_t kept = line_end == std::string::npos ? 0 : line_end + 1;
            struct stat info = {};
            if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
                [[maybe_unused]] const int cut =
                    ftruncate(fd_, written_ + static_cast<off_t>(kept));
            }
            failure_ = CannotWrite(path_, reason);
            break;
        }
        done += static_cast<size_t>(n);
    }
    written_ += static_cast<off_t>(done);
    pending_.clear();
}

void LineFile::Finish() {
    if (!pending_.empty() && failure_.empty()) WriteOut();
    if (to_stdout_) {
        FlushStandard(stdout);
        to_stdout_ = false;
        return;
    }
    if (fd_ >= 0 && close(fd_) != 0 && failure_.empty()) failure_ = CannotWrite(path_, errno);
    fd_ = -1;
}

}  // namespace host
