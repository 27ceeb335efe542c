// Raw terminal input through termios and a reader thread that a pipe can wake to end it.
#include "host/console/terminal.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "host/console/line_overwrite.h"
#include "host/console/printable.h"
#include "host/console/standard_streams.h"
#include "pc/keyboard.h"

namespace host {
namespace {

// The settings to put back, kept where a signal handler can reach them.
struct termios saved_settings;
std::atomic<bool> settings_changed{false};
std::terminate_handler previous_terminate = nullptr;

// Standard input is ours to read only when it is not a terminal, or when we are in the
// terminal's foreground: a background job that reads or sets it would be stopped (SIGTTIN,
// SIGTTOU).
bool OwnsInput() {
    if (!isatty(STDIN_FILENO)) return true;
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void EnterRawMode() {
    if (!isatty(STDIN_FILENO) || !OwnsInput()) return;
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) return;
    struct termios raw = saved_settings;
    // One key at a time, not echoed; Enter stays CR. ISIG stays on, so Ctrl-C still stops
    // the host, whatever the show does with Ctrl-Break.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) {
        settings_changed.store(true);
        std::atexit(Terminal::RestoreSettings);
        previous_terminate = std::set_terminate([] {
            Terminal::RestoreSettings();
            if (previous_terminate) previous_terminate();
            std::abort();
        });
    }
}

}  // namespace

Terminal::Terminal(std::FILE* console)
    : console_(console), console_is_terminal_(isatty(fileno(console)) == 1) {
    EnterRawMode();
}

Terminal::~Terminal() {
    StopReading();
    RestoreSettings();
}

void Terminal::RestoreSettings() {
    if (settings_changed.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
}

uint16_t Terminal::KeyForByte(uint8_t byte) {
    // DEL is what a terminal's Backspace key sends; the PC's is 08h.
    if (byte == 0x7F) byte = '\b';
    return pc::KeyForAscii(static_cast<char>(byte));
}

void Terminal::StartReading(std::function<void(uint16_t)> on_key, std::function<void()> on_end) {
    if (!OwnsInput() || pipe(wake_pipe_) != 0) {
        on_end();
        return;
    }
    reader_ = std::thread(&Terminal::ReadLoop, this, std::move(on_key), std::move(on_end));
}

void Terminal::StopReading() {
    if (!reader_.joinable()) return;
    const char wake = 0;
    [[maybe_unused]] const ssize_t written = write(wake_pipe_[1], &wake, 1);
    reader_.join();
    close(wake_pipe_[0]);
    close(wake_pipe_[1]);
    wake_pipe_[0] = wake_pipe_[1] = -1;
}

void Terminal::ReadLoop(std::function<void(uint16_t)> on_key, std::function<void()> on_end) {
    for (;;) {
        struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;  // a signal came in; look again
            break;
        }
        if (fds[1].revents) return;
        if (!fds[0].revents) continue;
        uint8_t bytes[256];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i)
            on_key(KeyForByte(bytes[i]));
    }
    on_end();
}

void Terminal::WriteConsole(std::string_view pc_text) {
    if (pc_text.empty()) return;
    const std::string shown = ShownControls(pc_text);
    const std::string_view text = shown;
    std::lock_guard lock(console_mutex_);
    if (console_is_terminal_) {
        WriteStandard(console_, text);
        const size_t end = text.find_last_of("\r\n");
        if (end == std::string_view::npos) {
            open_line_ += text;
        } else {
            open_line_ = text.substr(end + 1);
        }
    } else {
        // DOS ends its lines with CR LF; a file or a pipe wants LF alone. A CR held back at
        // the end of one write is decided by the next.
        std::string lines;
        for (const char c : text) {
            if (held_cr_ && c != '\n') lines += '\r';
            held_cr_ = c == '\r';
            if (!held_cr_) lines += c;
        }
        WriteStandard(console_, lines);
    }
    mid_line_ = text.back() != '\n';
}

void Terminal::WriteNotice(std::string_view line) {
    std::lock_guard lock(console_mutex_);
    struct stat console {
    }, err{};
    const bool shared = fstat(fileno(console_), &console) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
                        console.st_dev == err.st_dev && console.st_ino == err.st_ino;
    if (!shared || !mid_line_) {
        WriteStandard(stderr, line);
    } else if (console_is_terminal_) {
        // Back to the line's start, cleared to its end: the notice takes the question's place.
        WriteStandard(console_, OverwriteLine("", open_line_.size()));
        WriteStandard(stderr, line);
        WriteStandard(console_, open_line_);
    } else {
        if (held_cr_) WriteStandard(console_, "\r");
        held_cr_ = false;
        WriteStandard(console_, "\n");
        mid_line_ = false;
        WriteStandard(stderr, line);
    }
}

void Terminal::EndLine() {
    std::lock_guard lock(console_mutex_);
    if (held_cr_) WriteStandard(console_, "\r");
    held_cr_ = false;
    if (!mid_line_) return;
    WriteStandard(console_, "\n");
    mid_line_ = false;
    open_line_.clear();
}

}  // namespace host
