// Exclusive, non-blocking flock(2) on regular files and folders only.
#include "host/record/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "host/record/write_error.h"

namespace host {
namespace {

// Locks what `fd` is open on, if it is a file or a folder.
bool Lock(int fd, const std::string& path, std::string& error) {
    struct stat info = {};
    if (fstat(fd, &info) != 0) {
        error = CannotWrite(path, errno);
        return false;
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return true;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            error = path + " is being written by another run of intro";
        } else {
            error = CannotWrite(path, errno);
        }
        return false;
    }
    return true;
}

// The outputs this process has claimed, by the file they are. A flock(2) lock belongs to one
// open of a file, so the process's own second open() would be refused by its claim as if
// another run held it; a recorder takes a duplicate of the claim's descriptor instead, which
// shares its lock.
struct Claimed {
    dev_t device;
    ino_t inode;
    int fd;
};
std::mutex claimed_mutex;
std::vector<Claimed> claimed;

// A new descriptor on the claim of the file `info` describes, or -1 when it has none.
int DuplicateClaim(const struct stat& info) {
    std::lock_guard lock(claimed_mutex);
    for (const Claimed& c : claimed) {
        if (c.device == info.st_dev && c.inode == info.st_ino)
            return fcntl(c.fd, F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}

int DuplicateClaim(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? DuplicateClaim(info) : -1;
}

}  // namespace

int OpenLockedOutput(const std::string& path, std::string& error) {
    if (const int fd = DuplicateClaim(path); fd >= 0) return fd;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = CannotWrite(path, errno);
        return -1;
    }
    if (!Lock(fd, path, error)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool EmptyOutput(int fd, const std::string& path, std::string& error) {
    struct stat info = {};
    if (fstat(fd, &info) != 0 ||
        (S_ISREG(info.st_mode) && (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) < 0))) {
        error = CannotWrite(path, errno);
        return false;
    }
    return true;
}

std::unique_ptr<OutputLock> OutputLock::Take(const std::string& path, std::string& error) {
    if (const int fd = DuplicateClaim(path); fd >= 0)
        return std::unique_ptr<OutputLock>(new OutputLock(fd));
    struct stat info = {};
    const bool folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    const int fd = open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_WRONLY) | O_CLOEXEC);
    if (fd < 0) {
        error = CannotWrite(path, errno);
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

OutputClaims::~OutputClaims() {
    std::lock_guard lock(claimed_mutex);
    for (const int fd : fds_) {
        std::erase_if(claimed, [fd](const Claimed& c) { return c.fd == fd; });
        close(fd);
    }
}

bool OutputClaims::File(const std::string& path, std::string& error) {
    struct stat info = {};
    const bool existed = stat(path.c_str(), &info) == 0;
    // Opening a pipe to write would wait for its reader; devices and pipes are shared anyway.
    if (existed && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return true;
    if (existed) {
        // Outputs that name one file are bad usage, found before; this is the last guard.
        if (const int fd = DuplicateClaim(info); fd >= 0) {
            close(fd);
            error = "cannot write " + path + ": another output of this run writes it too";
            return false;
        }
    }
    // A symbolic link to a file not made yet is followed, as open() follows it; O_EXCL, which
    // tells a file made here from one made meanwhile, would refuse the link itself.
    struct stat link = {};
    const bool dangling = !existed && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    const int fd = open(path.c_str(),
                        O_WRONLY | O_CREAT | O_CLOEXEC | (existed || dangling ? 0 : O_EXCL), 0666);
    if (fd < 0) {
        error = CannotWrite(path, errno);
        return false;
    }
    if (!existed) {
        std::error_code ec;
        created_files_.push_back(dangling ? std::filesystem::canonical(path, ec).string() : path);
    }
    if (!Lock(fd, path, error) || fstat(fd, &info) != 0) {
        if (error.empty()) error = CannotWrite(path, errno);
        close(fd);
        return false;
    }
    std::lock_guard lock(claimed_mutex);
    claimed.push_back({info.st_dev, info.st_ino, fd});
    fds_.push_back(fd);
    return true;
}

bool OutputClaims::Folder(const std::string& path, const std::string& what, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::path folder = fs::absolute(path, ec).lexically_normal();
         !folder.empty() && !fs::exists(folder, ec); folder = folder.parent_path()) {
        if (folder.has_filename()) created_folders_.push_back(folder.string());
        if (folder == folder.parent_path()) break;
    }
    if (!MakeWritableFolder(path, what, error)) return false;
    struct stat info = {};
    if (stat(path.c_str(), &info) == 0) {
        if (const int fd = DuplicateClaim(info); fd >= 0) {
            close(fd);
            error = "cannot write " + what + " to " + path +
                    ": another output of this run writes there";
            return false;
        }
    }
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !Lock(fd, path, error) || fstat(fd, &info) != 0) {
        if (error.empty()) error = CannotWrite(path, errno);
        if (fd >= 0) close(fd);
        return false;
    }
    std::lock_guard lock(claimed_mutex);
    claimed.push_back({info.st_dev, info.st_ino, fd});
    fds_.push_back(fd);
    return true;
}

void OutputClaims::Abandon() {
    std::error_code ec;
    for (const std::string& file : created_files_)
        std::filesystem::remove(file, ec);
    // Each only if it is empty: nothing of the user's goes with it.
    for (const std::string& folder : created_folders_)
        std::filesystem::remove(folder, ec);
    created_files_.clear();
    created_folders_.clear();
}

void OutputClaims::RemoveUnused() {
    std::error_code ec;
    for (const std::string& file : created_files_) {
        if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0)
            std::filesystem::remove(file, ec);
    }
    for (const std::string& folder : created_folders_)
        std::filesystem::remove(folder, ec);
    created_files_.clear();
    created_folders_.clear();
}

}  // namespace host
