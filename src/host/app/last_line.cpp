// The figures in the words a user reads them in: frames grouped by thousands, the show's time
// in minutes and seconds, sizes in megabytes as a file manager shows them.
#include "host/app/last_line.h"

#include <cstdio>

#include "host/shared/show_digests.h"

namespace host {
namespace {

using Kind = Recorder::Written::Kind;

// "2:17": minutes and whole seconds, as the progress line counts the show.
std::string MinutesAndSeconds(pc::Time time) {
    const uint64_t seconds = time / pc::kNanosecondsPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

// "252 MB", "1.4 MB", "18 KB": decimal units, two or three figures.
std::string Size(uint64_t bytes) {
    char text[32];
    const double megabytes = static_cast<double>(bytes) / 1e6;
    if (bytes < 1'000'000) {
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1e3);
    } else if (megabytes < 10) {
        std::snprintf(text, sizeof text, "%.1f MB", megabytes);
    } else {
        std::snprintf(text, sizeof text, "%.0f MB", megabytes);
    }
    return text;
}

std::string Frames(uint64_t frames) {
    return Grouped(frames) + (frames == 1 ? " frame" : " frames");
}

// What a whole output holds: "9,610 frames, 2:17 of show, 252 MB".
std::string Contents(const Recorder::Written& output) {
    std::string text;
    switch (output.kind) {
        case Kind::Video:
            text = Frames(output.frames) + ", " + MinutesAndSeconds(output.span) + " of show";
            break;
        case Kind::Frames:
            text = Frames(output.frames);
            break;
        case Kind::Sound:
            text = MinutesAndSeconds(output.span) + " of sound";
            break;
        case Kind::Sheet:
            text = "a sheet of " + Frames(output.frames);
            break;
    }
    if (output.bytes > 0) text += ", " + Size(output.bytes);
    return text;
}

// What an output cut short holds: "show.mp4 holds 1:11 of the show and plays".
std::string Holds(const Recorder::Written& output) {
    std::string text = output.name + " holds ";
    switch (output.kind) {
        case Kind::Video:
            text += MinutesAndSeconds(output.span) + " of the show";
            if (output.plays) text += " and plays";
            break;
        case Kind::Frames:
            text += Frames(output.frames);
            break;
        case Kind::Sound:
            text += MinutesAndSeconds(output.span) + " of sound";
            break;
        case Kind::Sheet:
            text += "a sheet of the " + Frames(output.frames) + " up to there";
            break;
    }
    return text;
}

std::string Joined(const std::vector<Recorder::Written>& outputs) {
    std::string text;
    for (const auto& output : outputs)
        text += (text.empty() ? "" : "; ") + Holds(output);
    return text;
}

}  // namespace

std::vector<std::string> LastLines(RunEnd end, uint64_t frame,
                                   const std::vector<Recorder::Written>& outputs,
                                   double wall_seconds) {
    if (outputs.empty()) return {};
    switch (end) {
        case RunEnd::Finished: {
            char took[32];
            std::snprintf(took, sizeof took, " in %.1f s", wall_seconds);
            std::vector<std::string> lines;
            for (const auto& output : outputs)
                lines.push_back("wrote " + output.name + ": " + Contents(output) + took);
            return lines;
        }
        case RunEnd::Stopped:
            return {"stopped at frame " + Grouped(frame) + ": " + Joined(outputs)};
        case RunEnd::Failed:
            return {"left on disk: " + Joined(outputs)};
    }
    return {};
}

}  // namespace host
