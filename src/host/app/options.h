// The command line of the program: what the user asked for, checked and parsed. A new
// option is one field of Options and one row of the table in options.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/record/frame_range.h"
#include "host/shared/scaling.h"
#include "host/window/window_picture.h"

namespace host {

struct Options {
    bool headless = false;
    std::string keys;              // typed before the start, '\r' already made Enter
    int type_interval = 0;         // ms of virtual time between those keys; 0: all at once
    std::optional<uint32_t> seed;  // BIOS ticks at power-on; the real time of day without
    std::string png_dir;           // empty: no PNG frames
    FrameRange frames;             // which frames --png and --hash record
    bool hash = false;
    bool timeline = false;
    std::string wav_path;     // empty: no WAV file
    std::string record_path;  // empty: no video; else it ends in .mkv or .mp4
    int record_width = 0;     // 4:3, or 640 x 400; 0: the container's own size
    int record_height = 0;
    int record_rate = 0;             // frames a second of the video; 0: every frame at its own time
    bool for_video_site = false;     // the video as sites take it best (app/video_site.h)
    bool louder = false;             // --wav and --record raised as --for-video-site's .mp4
    std::string contact_sheet_path;  // empty: no contact sheet
    int contact_sheet_frames = 48;
    std::string stems_dir;       // empty: no stems
    std::string positions_path;  // empty: no positions file
    std::string trace_path;      // empty: no trace
    uint16_t gus_port = 0x220;
    bool gus_card = true;
    std::optional<int> scale;  // unset: the largest up to 3 that fits the display
    bool fullscreen = false;
    Scaling scaling = Scaling::Sharp;
    Renderer renderer = Renderer::Auto;
    int volume = 100;            // percent, of the sound device only
    bool verbose = false;        // the window's and the sound device's figures at the end
    std::string screenshot_dir;  // empty: the current folder
    // The program's whole command line, as a recording tells it (set by main, not parsed).
    std::string command_line;
    std::string from;  // --from: the effect to start at (one of kEffectNames); empty: power-on
    bool operator==(const Options&) const = default;
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, ListEffects, Verify, BadUsage };
    Action action = Action::Run;
    Options options;
    std::string error;  // one line, for BadUsage
};

// --wav - : the sound goes to standard output, so text must go elsewhere.
inline bool WavOnStdout(const Options& options) {
    return options.wav_path == "-";
}
// --positions - : the CSV goes to standard output, so text must go elsewhere.
inline bool PositionsOnStdout(const Options& options) {
    return options.positions_path == "-";
}
// --trace - : the JSON lines go to standard output.
inline bool TraceOnStdout(const Options& options) {
    return options.trace_path == "-";
}
// Standard output carries data (hash lines, a WAV, CSV or JSON stream): the console text and
// the other messages go to stderr.
inline bool DataOnStdout(const Options& options) {
    return options.hash || WavOnStdout(options) || PositionsOnStdout(options) ||
           TraceOnStdout(options);
}

// `args` are the arguments after the program name.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

// One option as the manual page and the shell completions tell of it: the same row that
// --help shows, so that an option added to the table is in all of them.
struct OptionText {
    std::string_view name;   // "--scale"
    std::string_view value;  // what it takes ("N", "FILE", "DIR"); empty for a switch
    std::string_view help;   // its one sentence
    std::string_view alias;  // "-h", or empty
    std::span<const std::string_view> choices;    // the values it takes, where the table names them
    std::span<const std::string_view> suggested;  // values to offer where it takes others too
};
std::vector<OptionText> OptionTexts();

// --help: every option with its one sentence.
std::string UsageText();
// The README's table of options, in Markdown: the same rows as --help.
std::string OptionsTableMarkdown();
std::string VersionText();
// What --version says after the version: who holds the copyright and under which licence.
std::string LicenceText();
// An argument as a shell would need it: as it is when it can be, else in single quotes.
std::string QuotedArgument(std::string_view argument);

}  // namespace host
