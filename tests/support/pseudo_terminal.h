// A terminal for the program to run in, as a user's: a pseudo-terminal whose far side becomes
// the child's controlling terminal and standard streams. The test reads everything written to
// it and, after the child has gone, the settings it was left with (echo, line editing).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class PseudoTerminal {
  public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_path_ = ptsname(master_);
        // Held open by the test too, so its settings can be read after the child is gone.
        slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        tcgetattr(slave_, &initial_);
        reader_ = std::thread([this] { Read(); });
    }
    ~PseudoTerminal() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Opened() const { return slave_ >= 0; }

    // In the child, before exec: a session of its own with this terminal as its controlling
    // terminal, in its foreground, on the streams named (0, 1, 2).
    void BecomeTerminalOf(std::initializer_list<int> streams) const {
        setsid();
        const int fd = open(slave_path_.c_str(), O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(126);
        for (const int stream : streams)
            dup2(fd, stream);
        if (fd > STDERR_FILENO) close(fd);
    }

    // Everything written to the terminal so far, once the reader has taken all of it.
    std::string Output() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                int pending = 0;
                if (ioctl(master_, FIONREAD, &pending) != 0 || pending == 0) return output_;
            }
            std::this_thread::yield();
        }
    }
    // Its settings now, and as they were before the child ran.
    struct termios Settings() const {
        struct termios now = {};
        tcgetattr(slave_, &now);
        return now;
    }
    const struct termios& Initial() const { return initial_; }

  private:
    void Read() {
        char bytes[4096];
        while (!stop_) {
            struct pollfd ready = {master_, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0) continue;
            // Read and kept under the lock, so Output() sees no byte in between.
            std::lock_guard lock(mutex_);
            const ssize_t got = read(master_, bytes, sizeof bytes);
            if (got > 0) output_.append(bytes, static_cast<size_t>(got));
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
    struct termios initial_ = {};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string output_;
    std::thread reader_;
};

}  // namespace testing_support
