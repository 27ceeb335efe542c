// The line measures virtual time against the show's own length, so that it reaches 100 % as
// the show ends, and names each figure: "35 % 0:48 of 2:17 show, 24x real time, ETA 4 s".
#include "host/console/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/console/line_overwrite.h"
#include "host/console/standard_streams.h"

namespace host {
namespace {

// The last frame of the show hands out at 137.1 s of virtual time, with a card or without.
constexpr double kShowSeconds = 137.1;
constexpr int kBarWidth = 20;

// "2:17", minutes and whole seconds.
std::string Clock(double seconds) {
    const int whole = static_cast<int>(seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressLine::ProgressLine() : enabled_(isatty(STDERR_FILENO)) {}

std::string ProgressLine::Format(pc::Time virtual_time, uint64_t frames, const std::string& effect,
                                 double wall_seconds, int columns, double speed) {
    const double seconds = static_cast<double>(virtual_time) / pc::kNanosecondsPerSecond;
    const double done = std::min(seconds / kShowSeconds, 1.0);
    std::string bar(static_cast<size_t>(done * kBarWidth), '#');
    bar.resize(kBarWidth, '.');
    std::string text = "[" + bar + "] " + std::to_string(static_cast<int>(done * 100)) + " % " +
                       Clock(seconds) + " of " + Clock(kShowSeconds) + " show";
    if (speed == 0 && wall_seconds > 0) speed = seconds / wall_seconds;
    if (speed > 0 && seconds > 0) {
        const double left = std::max(kShowSeconds - seconds, 0.0) / speed;
        char figures[64];
        if (left < 60) {
            std::snprintf(figures, sizeof figures, ", %.0fx real time, ETA %.0f s", speed,
                          std::ceil(left));
        } else {
            std::snprintf(figures, sizeof figures, ", %.0fx real time, ETA %s", speed,
                          Clock(left).c_str());
        }
        text += figures;
    }
    if (!effect.empty()) text += ", " + effect;
    // The frame shown last: the VGA numbers its frames from 0, so the show's 9,610th is 9609.
    if (frames > 0) text += ", frame " + std::to_string(frames - 1);
    if (columns > 1 && static_cast<int>(text.size()) >= columns) text.resize(columns - 1);
    return text;
}

void ProgressLine::Update(pc::Time virtual_time, uint64_t frames, const std::string& effect,
                          double wall_seconds, double speed) {
    if (!enabled_) return;
    struct winsize size = {};
    const int columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 80;
    const std::string text = Format(virtual_time, frames, effect, wall_seconds, columns, speed);
    std::lock_guard lock(mutex_);
    WriteStandard(stderr, OverwriteLine(text, shown_width_));
    shown_ = true;
    shown_width_ = text.size();
}

void ProgressLine::Clear() {
    std::lock_guard lock(mutex_);
    if (!shown_) return;
    WriteStandard(stderr, OverwriteLine("", shown_width_));
    shown_ = false;
    shown_width_ = 0;
}

void ProgressLine::Keep() {
    std::lock_guard lock(mutex_);
    if (!shown_) return;
    WriteStandard(stderr, "\n");
    shown_ = false;
    shown_width_ = 0;
}

}  // namespace host
