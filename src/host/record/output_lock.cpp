// Exclusive, non-blocking flock(2) on regular files and folders only.
#include "host/record/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace host {
namespace {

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

bool MakeWritableFolder(const std::string& path, const std::string& what, std::string& error) {
    namespace fs = std::filesystem;
    const std::string cannot = "cannot write " + what + " to " + path + ": ";
    std::error_code ec;
    if (fs::exists(path, ec) && !fs::is_directory(path, ec)) {
        error = cannot + "it is not a folder";
        return false;
    }
    if (!fs::create_directories(path, ec) && ec) {
        error = cannot + ec.message();
        return false;
    }
    // Writing a file is the only sure test: permissions, read-only mounts and quotas all
    // answer here. The process id keeps the probe off any file of the user's and off the
    // probe of another run into the same folder.
    const std::string probe = path + "/.intro-write-test-" + std::to_string(getpid());
    const bool writable = static_cast<bool>(std::ofstream(probe));
    fs::remove(probe, ec);
    if (!writable) {
        error = cannot + "the directory takes no files";
        return false;
    }
    return true;
}

std::unique_ptr<OutputLock> OutputLock::TakeFolder(const std::string& path, const std::string& what,
                                                   std::string& error) {
    if (!MakeWritableFolder(path, what, error)) return nullptr;
    return Take(path, error);
}

OutputLock::~OutputLock() {
    close(fd_);
}

}  // namespace host
