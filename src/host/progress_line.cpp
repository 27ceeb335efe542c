// The bar measures virtual time against the show's nominal length; the show does not say
// how long it will run, so the bar stops short of full until the run ends.
#include "host/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "host/standard_streams.h"

namespace host {
namespace {

// "A little over two minutes at the VGA's 70 Hz."
constexpr double kNominalShowSeconds = 135.0;
constexpr int kBarWidth = 24;

}  // namespace

ProgressLine::ProgressLine() : enabled_(isatty(STDERR_FILENO)) {}

std::string ProgressLine::Format(pc::Time virtual_time, uint64_t frames, const std::string& effect,
                                 double wall_seconds, int columns) {
    const double seconds = static_cast<double>(virtual_time) / pc::kNanosecondsPerSecond;
    const double done = std::min(seconds / kNominalShowSeconds, 0.99);
    const int filled = static_cast<int>(done * kBarWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kBarWidth, '.');
    const int minutes = static_cast<int>(seconds / 60);
    char line[256];
    const int length =
        std::snprintf(line, sizeof line, "[%s] %d:%04.1f  frame %llu  %-14s x%.0f", bar.c_str(),
                      minutes, seconds - minutes * 60, static_cast<unsigned long long>(frames),
                      effect.c_str(), wall_seconds > 0 ? seconds / wall_seconds : 0.0);
    std::string text(line, static_cast<size_t>(std::clamp(length, 0, int{sizeof line} - 1)));
    if (columns > 1 && static_cast<int>(text.size()) >= columns) text.resize(columns - 1);
    return text;
}

void ProgressLine::Update(pc::Time virtual_time, uint64_t frames, const std::string& effect,
                          double wall_seconds) {
    if (!enabled_) return;
    struct winsize size = {};
    const int columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 80;
    const std::string text = Format(virtual_time, frames, effect, wall_seconds, columns);
    std::lock_guard lock(mutex_);
    WriteStandard(stderr, "\r" + text + "\033[K");
    shown_ = true;
}

void ProgressLine::Clear() {
    std::lock_guard lock(mutex_);
    if (!shown_) return;
    WriteStandard(stderr, "\r\033[K");
    shown_ = false;
}

}  // namespace host
