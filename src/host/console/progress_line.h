// The progress line of a headless run on a terminal's stderr: how far the show has come in
// virtual time against its whole length, how many times faster than real time it runs, how
// long it has left, the effect and the frame. Never written into a pipe or a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "pc/clock.h"

namespace host {

class ProgressLine {
  public:
    // Draws only when stderr is a terminal; otherwise every call does nothing.
    ProgressLine();

    // `frames`: how many frames the VGA has handed out; the line names the latest of them.
    // `speed`, in times real time, is what the speed and the ETA go by; 0: the whole run's,
    // `virtual_time` over `wall_seconds`; below 0: not known yet, and the line gives neither.
    void Update(pc::Time virtual_time, uint64_t frames, const std::string& effect,
                double wall_seconds, double speed = 0);
    bool Enabled() const { return enabled_; }
    // Takes the line off the screen, before other text is written or at the end.
    void Clear();
    // Leaves the line on the screen, ended, as the run's last word on its progress.
    void Keep();

    // The line as Update draws it (without the carriage return), for a width of `columns`.
    static std::string Format(pc::Time virtual_time, uint64_t frames, const std::string& effect,
                              double wall_seconds, int columns, double speed = 0);

  private:
    bool enabled_ = false;
    bool shown_ = false;
    size_t shown_width_ = 0;  // of the line on the screen
    std::mutex mutex_;
};

}  // namespace host
