// One run's claim on an output (a WAV or video file, a PNG folder): an exclusive lock held for
// the whole run, so that a second run started on the same output refuses at once, naming it,
// instead of mixing its data into the first one's.
//
// Every recorder that writes a file or a folder takes one: a file it writes itself through
// OpenLockedOutput, a file another library opens (the video) or a folder through
// OutputLock::Take, before anything is truncated or written. The lock is flock(2) on the file
// or folder: advisory, released by the kernel when the process ends however it ends, so a
// killed run never leaves a stale lock behind. Pipes, terminals and devices (/dev/null) are
// never locked: two runs may share them.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {

// Opens `path` for writing, creating it, and locks it, but leaves what it holds: an output
// replaces that (EmptyOutput) only once it has something to put in its place, so that a run
// which is refused, stopped before its first frame or records nothing has cut no file. The
// descriptor holds the lock until it is closed. -1 with one sentence in `error` when the file
// cannot be opened or another run holds it. A file that this process has claimed
// (OutputClaims) is opened on the claim's lock.
int OpenLockedOutput(const std::string& path, std::string& error);
// Empties the file `fd` is open on, to be written from its start; a device or a pipe, which
// holds nothing to lose, is left as it is. False with one sentence naming `path` when not.
bool EmptyOutput(int fd, const std::string& path, std::string& error);

// For an output that writes files into a folder: makes the folder and its parents when
// missing and checks at once that it takes files (so a run does not find out after minutes).
// False with one sentence, "cannot write `what` to DIR: ...", when not.
bool MakeWritableFolder(const std::string& path, const std::string& what, std::string& error);

// A run's hold on every output it will write, taken before any of them is: each file created
// when missing, never truncated, and locked; each folder made, tried and locked. Only once all
// are held do the recorders open them (on these locks) and replace what they held, so a run
// that cannot start, for whatever output, leaves every file of the user's as it was.
class OutputClaims {
  public:
    OutputClaims() = default;
    // Gives the locks back; a recorder that has opened a claimed output keeps its own hold.
    ~OutputClaims();
    OutputClaims(const OutputClaims&) = delete;
    OutputClaims& operator=(const OutputClaims&) = delete;

    // False with one sentence in `error`, as OpenLockedOutput and MakeWritableFolder say it.
    // Pipes, terminals and devices are not claimed: two outputs and two runs may share them.
    bool File(const std::string& path, std::string& error);
    bool Folder(const std::string& path, const std::string& what, std::string& error);
    // The run will not start: removes again what the claims created (files, then folders).
    void Abandon();
    // The run has ended: removes what the claims created and the run left empty (a file no
    // output wrote, as when it was stopped before its first frame, a folder that got no file).
    void RemoveUnused();

  private:
    std::vector<int> fds_;
    std::vector<std::string> created_files_;
    std::vector<std::string> created_folders_;  // each inside the next
};

// A lock held for the object's life by a descriptor of its own.
class OutputLock {
  public:
    // Locks the folder or file at `path`, which must exist: a file is opened for writing,
    // without truncating it. Null with one sentence in `error` when another run holds it. An
    // output this process has claimed is held on the claim's lock.
    static std::unique_ptr<OutputLock> Take(const std::string& path, std::string& error);
    // For an output that writes files into a folder: MakeWritableFolder, then the lock.
    static std::unique_ptr<OutputLock> TakeFolder(const std::string& path, const std::string& what,
                                                  std::string& error);
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

  private:
    explicit OutputLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace host
