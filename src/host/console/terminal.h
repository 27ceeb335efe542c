// The console room (src/host/console): the terminal the program was started from. It owns
// the terminal's settings and keys, the key feed that hands live keys to the modelled BIOS,
// the progress line and the writing of one line over another, text made safe to print, the
// standard streams and the stop signals.
// It includes no other room.
//
// The terminal that started the program: console text goes out to it, and its keys come in,
// raw (no line editing, no echo) when it is an interactive terminal. Its settings are put
// back on every way out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace host {

class Terminal {
  public:
    // `console`: where the show's console text is mirrored (stdout, or stderr when stdout
    // carries --hash lines).
    explicit Terminal(std::FILE* console);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Starts a thread that turns every byte of standard input into `on_key`, then calls
    // `on_end` when the input ends (at once when there is nothing to read from).
    void StartReading(std::function<void(uint16_t key)> on_key, std::function<void()> on_end);
    void StopReading();

    // Any thread. A terminal gets the text as the PC wrote it, but for its controls, which are
    // shown (ShownControls); a file or a pipe gets LF for the PC's CR LF as well.
    void WriteConsole(std::string_view text);
    // Ends the console's last line if the show left it open, so what follows (the shell's
    // prompt, --timeline) starts on a line of its own.
    void EndLine();
    // Any thread. A line of the host's own on stderr, `line` with its LF, kept apart from the
    // console's text: on a terminal a question waiting for its answer is cleared and asked
    // again below it; in a file that stderr shares with the console, the open line is ended.
    void WriteNotice(std::string_view line);
    // Restores the terminal's settings; safe in a signal handler.
    static void RestoreSettings();

    // The BIOS key for one byte of terminal input: a terminal's Enter is CR, a pipe's LF.
    static uint16_t KeyForByte(uint8_t byte);

  private:
    void ReadLoop(std::function<void(uint16_t)> on_key, std::function<void()> on_end);

    std::FILE* console_;
    bool console_is_terminal_;
    std::mutex console_mutex_;
    bool mid_line_ = false;
    bool held_cr_ = false;   // a CR that may be the first half of CR LF
    std::string open_line_;  // on a terminal: the console's text since its last line break
    int wake_pipe_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace host
