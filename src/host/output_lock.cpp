// Exclusive, non-blocking flock(2) on regular files and folders only.
#include "host/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

// Opens an output and holds an exclusive lock on it for as long as its descriptor stays open, so a
// second run is refused at once instead of waiting. Failures come back as text built from errno,
// which is why the text is made before the descriptor is closed.
std::string Reason(const std::string& path) {
    return "cannot write " + path + ": " + std::strerror(errno);
}

// Locks what `fd` is open on, if it is a file or a folder.
bool Lock(int fd, const std::string& path, std::string& error) {
    struct stat info = {};
    if (fstat(fd, &info) != 0) {
        error = Reason(path);
        return false;
    }
    // A pipe or a device such as /dev/null passes without a lock.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return true;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            error = path + " is being written by another run of intro";
        } else {
            error = Reason(path);
        }
        return false;
    }
    return true;
}

}  // namespace

int OpenLockedOutput(const std::string& path, std::string& error) {
    // No O_TRUNC here: it would empty a file that another run is still writing. The file is cut to
    // zero only once the lock is held.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = Reason(path);
        return -1;
    }
    if (!Lock(fd, path, error)) {
        close(fd);
        return -1;
    }
    struct stat info = {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
        error = Reason(path);
        close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<OutputLock> OutputLock::Take(const std::string& path, std::string& error) {
    struct stat info = {};
    const bool folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // A folder cannot be opened for writing, so it is opened read-only, which is enough for flock.
    const int fd = open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_WRONLY) | O_CLOEXEC);
    if (fd < 0) {
        error = Reason(path);
        return nullptr;
    }
    if (!Lock(fd, path, error)) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<OutputLock>(new OutputLock(fd));
}

OutputLock::~OutputLock() {
    close(fd_);
}

}  // namespace host
