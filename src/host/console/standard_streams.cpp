// Closed standard descriptors found through fcntl and filled with /dev/null; writes through
// stdio with their failures kept in two atomics, one a stream.
#include "host/console/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "host/console/exit_codes.h"

namespace host {
namespace {

// errno of each stream's first failed write, 0 while it is whole; and which failed first.
std::atomic<int> out_error{0};
std::atomic<int> err_error{0};
std::atomic<std::FILE*> first_failed{nullptr};

// Any stream but stderr shares standard output's slot.
std::atomic<int>& ErrorOf(std::FILE* stream) {
    return stream == stderr ? err_error : out_error;
}

const char* NameOf(std::FILE* stream) {
    return stream == stderr ? "standard error" : "standard output";
}

// Whether `path`, or a symbolic link it leads through, is one of standard output's own names.
bool ByItsOwnName(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string own[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1",
                               "/proc/" + std::to_string(getpid()) + "/fd/1"};
    std::error_code ec;
    fs::path at = fs::absolute(path, ec).lexically_normal();
    // The hop limit ends a loop of links, which would otherwise be followed forever; a failed
    // lookup sets ec and ends the walk too.
    for (int hops = 0; hops < 40 && !ec; ++hops) {
        for (const std::string& name : own) {
            if (at == name) return true;
        }
        if (!fs::is_symlink(at, ec)) return false;
        const fs::path target = fs::read_symlink(at, ec);
        // A relative target counts from the link's own directory, so a link /tmp/a to
        // ../dev/stdout becomes /dev/stdout and matches on the next pass.
        at = (target.is_absolute() ? target : at.parent_path() / target).lexically_normal();
    }
    return false;
}

}  // namespace

bool NamesStandardOutput(const std::string& path) {
    struct stat out = {}, named = {};
    // Device and inode together identify a file, so different paths to the same one compare equal.
    if (path.empty() || path == "-" || fstat(STDOUT_FILENO, &out) != 0 ||
        stat(path.c_str(), &named) != 0 || out.st_dev != named.st_dev ||
        out.st_ino != named.st_ino) {
        return false;
    }
    if (S_ISCHR(out.st_mode) && !isatty(STDOUT_FILENO)) return ByItsOwnName(path);
    return true;
}

void OpenClosedStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Only EBADF means closed; a descriptor that is open, or fails otherwise, is left alone.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower descriptors are open by now, so the new one takes this very number.
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

void NoteStandardFailure(std::FILE* stream, int error) {
    int none = 0;
    // Only the exchange from 0 succeeds, so later failures never replace the first. An error of 0
    // is stored as EIO, because 0 means the stream is whole.
    if (!ErrorOf(stream).compare_exchange_strong(none, error ? error : EIO)) return;
    std::FILE* nobody = nullptr;
    // Set after the stream's error, so whoever finds a stream here also finds a nonzero error for
    // it.
    first_failed.compare_exchange_strong(nobody, stream);
}

void WriteStandard(std::FILE* stream, std::string_view text, bool flush) {
    if (ErrorOf(stream).load() != 0) return;
    // Cleared so that a failure which sets no errno is not reported with a stale one; it becomes
    // EIO.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (!written || (flush && std::fflush(stream) != 0)) NoteStandardFailure(stream, errno);
}

void FlushStandard(std::FILE* stream) {
    if (ErrorOf(stream).load() != 0) return;
    errno = 0;
    // ferror also catches a failure that an earlier stdio call left on the stream, even if this
    // flush succeeds.
    if (std::fflush(stream) != 0 || std::ferror(stream)) NoteStandardFailure(stream, errno);
}

StreamFailure FirstStreamFailure() {
    std::FILE* stream = first_failed.load();
    if (!stream) return {};
    return {stream, ErrorOf(stream).load()};
}

int EndForStreamFailure(const StreamFailure& failure) {
    // Writes return EPIPE only while SIGPIPE is ignored, as InstallStopSignals arranges; the code
    // is then 128 + 13 = 141.
    if (failure.error == EPIPE) return kExitSignalBase + SIGPIPE;
    std::FILE* other = failure.stream == stderr ? stdout : stderr;
    // If the other stream has failed as well, WriteStandard drops this sentence and only the exit
    // code tells.
    WriteStandard(other, std::string("intro: cannot write to ") + NameOf(failure.stream) + ": " +
                             std::strerror(failure.error) + "\n");
    return kExitFailure;
}

int ExitChecked(int code) {
    // Buffered text may fail only when flushed, so both flushes come before the failure is looked
    // up.
    FlushStandard(stdout);
    FlushStandard(stderr);
    const StreamFailure failure = FirstStreamFailure();
    return failure.stream ? EndForStreamFailure(failure) : code;
}

}  // namespace host
