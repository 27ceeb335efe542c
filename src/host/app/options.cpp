// Parses the command line: GNU-style long options, each value in the next argument or after
// '=', every mistake reported in one line. Every option is one row of kOptions, from which
// the parser, --help and the README's table all come.
#include "host/app/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "host/app/output_clash.h"
#include "host/app/timeline.h"
#include "host/app/video_site.h"
#include "host/console/printable.h"
#include "host/console/standard_streams.h"
#include "host/shared/option_values.h"
#include "host/video/video_format.h"
#include "host/window/key_mapping.h"
#include "pc/bios.h"
#include "pc/machine.h"

namespace host {
namespace {

using Action = ParsedCommandLine::Action;

// The GF1's ports reach base + 107h, so a base beyond this would wrap the I/O space.
constexpr uint32_t kGusPortSpan = 0x107;
constexpr uint32_t kHighestGusPort = 0xFFFF - kGusPortSpan;
// --help's lines: the option and its value in a column at least this wide, the text wrapped
// before this width.
constexpr size_t kHelpColumn = 18;
constexpr size_t kHelpWidth = 96;

template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "220", "220h", "0x220": the forms a DOS user would write a port in.
bool ParseHexPort(std::string_view text, uint32_t& port) {
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    else if (text.ends_with('h') || text.ends_with('H'))
        text.remove_suffix(1);
    return ParseNumber(text, port, 16);
}

// 3DAh: a port as the user's manuals write it.
std::string HexPort(uint32_t port) {
    char text[8];
    std::snprintf(text, sizeof text, "%Xh", static_cast<unsigned>(port));
    return text;
}

bool ParseRange(std::string_view text, FrameRange& range) {
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!ParseNumber(text, range.first)) return false;
        range.last = range.first;
        return true;
    }
    return ParseNumber(text.substr(0, dash), range.first) &&
           ParseNumber(text.substr(dash + 1), range.last) && range.first <= range.last;
}

// "1024x768": a 4:3 picture with an even height, as yuv420p needs, in the range a video
// file takes; or "640x400", the show's own pixels.
bool ParseVideoSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    int w = 0, h = 0;
    if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), w) ||
        !ParseNumber(text.substr(x + 1), h)) {
        return false;
    }
    // The bounds first: within them the products below cannot overflow.
    if (w < 320 || w > 3840 || h < 240 || h > 2880) return false;
    const bool own = w == 640 && h == 400;
    if (!own && (w * 3 != h * 4 || h % 2 != 0)) return false;
    width = w;
    height = h;
    return true;
}

// The values a whole-number option takes.
struct Range {
    int64_t low = 0;
    int64_t high = 0;
};

struct OptionRow;
// Puts an option's value into its field; false when the value is bad.
using Setter = bool (*)(const OptionRow& row, std::string_view value, Options& options);

// One option: all that the parser, --help and the README know of it.
struct OptionRow {
    std::string_view name = {};   // "--scale"
    std::string_view value = {};  // what it takes, as --help shows it ("N"); empty for a switch
    std::string_view help = {};   // one sentence for --help and the README
    Setter set = nullptr;
    // What a bad value should have been, for "--png needs a directory"; a whole number's
    // is made from its range.
    std::string_view needs = {};
    Range range = {};
    std::span<const std::string_view> choices = {};  // a value that must be one of these
    // A request of its own instead of a run. --help and --version win over the rest, which
    // goes unread; --list-effects and --verify take no other option.
    Action action = Action::Run;
    std::string_view alias = {};
    // The options of which one must be given too, for an option that does nothing without
    // them (--record-size without --record): a forgotten one would otherwise pass unseen.
    std::span<const std::string_view> with = {};
    // It only changes the window or the sound device, so --headless leaves it nothing to do.
    bool window = false;
    // Values that Tab completion offers where the option takes others too (--record-size).
    std::span<const std::string_view> suggested = {};
};

// The setters that most rows use: a switch, a text that must not be empty, a whole number in
// the row's range.
template <auto member, bool value = true>
bool SetSwitch(const OptionRow&, std::string_view, Options& options) {
    options.*member = value;
    return true;
}

template <auto member>
bool SetText(const OptionRow&, std::string_view value, Options& options) {
    if (value.empty()) return false;
    options.*member = std::string(value);
    return true;
}

template <auto member>
bool SetChoice(const OptionRow& row, std::string_view value, Options& options) {
    if (std::find(row.choices.begin(), row.choices.end(), value) == row.choices.end()) {
        return false;
    }
    options.*member = std::string(value);
    return true;
}

template <auto member>
bool SetNumber(const OptionRow& row, std::string_view value, Options& options) {
    int64_t number = 0;
    if (!ParseNumber(value, number) || number < row.range.low || number > row.range.high) {
        return false;
    }
    using Field = std::remove_reference_t<decltype(options.*member)>;
    options.*member = static_cast<Field>(number);
    return true;
}

// --from: a name as --list-effects prints it, in any case, and with spaces for its dashes as
// earlier versions printed it in --timeline, since a user types it or copies it from a script.
bool SetEffect(const OptionRow& row, std::string_view value, Options& options) {
    return SetChoice<&Options::from>(row, EffectName(value), options);
}

constexpr std::string_view kWithRecording[] = {"--png", "--record", "--hash", "--contact-sheet",
                                               "--trace"};
constexpr std::string_view kWithRecord[] = {"--record"};
constexpr std::string_view kWithKeys[] = {"--keys"};
// The rates video sites keep as they are.
constexpr std::string_view kRecordRates[] = {"24", "25", "30", "50", "60"};
// The sizes a user most likely wants: the master's own, then 4:3 on square pixels from a
// small preview to 4K's height, by way of 1080p's (1440x1080).
constexpr std::string_view kRecordSizes[] = {"640x400",   "320x240",   "640x480",   "800x600",
                                             "1024x768",  "1280x960",  "1440x1080", "1600x1200",
                                             "1920x1440", "2560x1920", "2880x2160", "3840x2880"};
// What ScalingNamed and RendererNamed take, for the completions.
constexpr std::string_view kScalingModes[] = {"sharp", "integer", "nearest"};
constexpr std::string_view kRenderers[] = {"auto", "opengl", "cpu", "sdl"};
constexpr std::string_view kWithContactSheet[] = {"--contact-sheet"};

// Every option, in the order --help lists them. A new one is its field in Options and a row
// here (SetSwitch, SetText, SetNumber, SetChoice, or a lambda for a syntax of its own; a row
// that needs the later fields names them, .choices = ...); the options test then prints the
// README's new table.
constexpr OptionRow kOptions[] = {
    {"--headless", "",
     "no window and no sound device: runs as fast as it can, with a progress bar on a terminal",
     SetSwitch<&Options::headless>},
    {"--keys", "TEXT",
     "keys typed before the start (\\r is Enter): --keys n says there is no card, --keys y25 "
     "a card at 220h on IRQ 5",
     [](const OptionRow&, std::string_view value, Options& o) {
         o.keys = UnescapeKeys(value);
         return true;
     }},
    {.name = "--type-interval",
     .value = "MS",
     .help = "types the keys of --keys one every MS milliseconds of the show's time, the first "
             "MS after power-on, so that a recording shows the questions being answered, 0 to "
             "10000 (default 0: all at once)",
     .set = SetNumber<&Options::type_interval>,
     .range = {0, 10000},
     .with = kWithKeys},
    {"--seed", "N", "fixes the time of day at power-on, so every run is the same bit for bit",
     [](const OptionRow&, std::string_view value, Options& o) {
         o.seed = ParseSeed(value);
         return o.seed.has_value();
     },
     "a whole number"},
    {"--png", "DIR",
     "writes frames as DIR/frame-NNNNNN.png (320 x 200, or 640 x 400 for text), making DIR "
     "when missing",
     SetText<&Options::png_dir>, "a directory"},
    {.name = "--frames",
     .value = "A-B",
     .help = "records only frames A to B (or just frame N), for --png, --record, --hash, "
             "--contact-sheet and --trace",
     .set = [](const OptionRow&, std::string_view value,
               Options& o) { return ParseRange(value, o.frames); },
     .needs = "a range A-B with A <= B",
     .with = kWithRecording},
    {"--hash", "",
     "prints one line per frame: number, graphics or text, and a 64-bit FNV-1a digest of the "
     "pixels (or text cells) and the DAC; console text then goes to stderr",
     SetSwitch<&Options::hash>},
    {"--timeline", "", "prints at the end one line per effect: name, first frame, last frame",
     SetSwitch<&Options::timeline>},
    {"--wav", "FILE",
     "writes the sound card's output as 16-bit stereo 48 kHz WAV as it goes; - (or a pipe) "
     "streams it, and console text then goes to stderr",
     SetText<&Options::wav_path>, "a file name"},
    {"--record", "FILE",
     "records picture and sound into one video file: .mkv is lossless (FFV1 and FLAC), .mp4 "
     "plays anywhere (H.264 and AAC)",
     [](const OptionRow&, std::string_view value, Options& o) {
         if (!VideoFormatOf(value)) return false;
         o.record_path = std::string(value);
         return true;
     },
     "a file name ending in .mkv or .mp4"},
    {.name = "--record-size",
     .value = "WxH",
     .help = "the video's picture size: 640x400, the show's own pixels shown at 4:3 (the "
             "default for .mkv), or 4:3 on square pixels from 320x240 to 3840x2880 (1600x1200, "
             "where a 320 x 200 pixel is 5 x 6, the default for .mp4)",
     .set = [](const OptionRow&, std::string_view value,
               Options& o) { return ParseVideoSize(value, o.record_width, o.record_height); },
     .needs = "a 4:3 size WxH from 320x240 to 3840x2880 with an even height, such as 1024x768, "
              "or 640x400",
     .with = kWithRecord,
     .suggested = kRecordSizes},
    {.name = "--record-rate",
     .value = "R",
     .help = "the video's frames a second, 24, 25, 30, 50 or 60, for sites that re-time any "
             "other rate: each frame is the one a display of that rate would show at its time "
             "(default: the VGA's own 70.086, every frame once)",
     .set =
         [](const OptionRow& row, std::string_view value, Options& o) {
             return SetNumber<&Options::record_rate>(row, value, o) &&
                    std::find(row.choices.begin(), row.choices.end(),
                              std::to_string(o.record_rate)) != row.choices.end();
         },
     .needs = "24, 25, 30, 50 or 60",
     .range = {24, 60},
     .choices = kRecordRates,
     .with = kWithRecord},
    {.name = "--for-video-site",
     .value = "",
     .help = "makes --record's file as video sites take it best: 60 frames a second; the keys of "
             "--keys typed one every 1200 ms and the screen with the last answer held a second "
             "longer with a second of silence, in the file only (its tags say so); an .mp4 at "
             "3200x2400, a site's 4K class, which it re-encodes at its highest bit rates, with "
             "its sound raised 4.6 dB to about -14 LUFS, its peak at -2 dB (a .mkv keeps its "
             "size and the card's level); --record-rate, --type-interval and --record-size "
             "beside it win",
     .set = SetSwitch<&Options::for_video_site>,
     .with = kWithRecord},
    {.name = "--louder",
     .value = "",
     .help = "raises the sound of --wav and --record 4.6 dB, as --for-video-site raises its "
             ".mp4: to about -14 LUFS, its peak at -2 dB (default: the card's own level)",
     .set = SetSwitch<&Options::louder>},
    {.name = "--stems",
     .value = "DIR",
     .help = "writes each card voice the music uses as DIR/voice-0.wav to voice-5.wav, and "
             "their mix as DIR/mix.wav, 16-bit stereo 48 kHz, making DIR when missing; the voices "
             "add up to the mix",
     .set = SetText<&Options::stems_dir>,
     .needs = "a directory"},
    {.name = "--positions",
     .value = "FILE",
     .help = "writes one CSV line per frame: frame, virtual time in seconds (when the VGA "
             "hands the frame out, at the end of its active display), effect, and the music's "
             "order, pattern, row and tick (empty before the first row, or without a card); - "
             "writes it to standard output, and console text then goes to stderr",
     .set = SetText<&Options::positions_path>,
     .needs = "a file name"},
    {.name = "--trace",
     .value = "FILE",
     .help = "writes one JSON line per frame of what the PC did in it: port traffic by device "
             "and register, video bytes per plane, the page shown, DAC entries changed, "
             "interrupts, missed retraces, the notes started and the six voices, with the "
             "effect and the music's place; - writes it to standard output, and console text "
             "then goes to stderr",
     .set = SetText<&Options::trace_path>,
     .needs = "a file name"},
    {"--contact-sheet", "FILE",
     "writes one PNG of the whole show at a glance: frames spread evenly over it, each "
     "labelled with its number, time and effect",
     [](const OptionRow&, std::string_view value, Options& o) {
         // A PNG under another image's name would open as that in no viewer.
         std::string extension = std::filesystem::path(value).extension().string();
         std::transform(extension.begin(), extension.end(), extension.begin(),
                        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
         if (extension != ".png") return false;
         o.contact_sheet_path = std::string(value);
         return true;
     },
     "a file name ending in .png"},
    {.name = "--contact-sheet-frames",
     .value = "N",
     .help = "how many frames the contact sheet shows, 1 to 500 (default 48)",
     .set = SetNumber<&Options::contact_sheet_frames>,
     .range = {1, 500},
     .with = kWithContactSheet},
    {"--gus-port", "HEX",
     "the sound card's base port: 220, 220h or 0x220 (default 220); the card's jumpers offer "
     "210 to 260",
     [](const OptionRow&, std::string_view value, Options& o) {
         uint32_t port = 0;
         if (!ParseHexPort(value, port) || port > kHighestGusPort) return false;
         o.gus_port = static_cast<uint16_t>(port);
         return true;
     },
     "a hexadecimal port such as 220"},
    {"--no-gus-card", "", "a PC without a sound card: every write to the card is lost",
     SetSwitch<&Options::gus_card, false>},
    {.name = "--scale",
     .value = "N",
     .help = "window size, N times 320 x 240, 1 to 16 (default: the largest up to 3 that fits "
             "the display; a larger N is reduced to fit)",
     .set = SetNumber<&Options::scale>,
     .range = {1, 16},
     .window = true},
    {.name = "--scaling",
     .value = "MODE",
     .help = "sharp (whole factors, then a linear step to the exact 4:3 size; the default), "
             "integer (whole factors only, black borders) or nearest (nearest neighbour to 4:3)",
     .set =
         [](const OptionRow&, std::string_view value, Options& o) {
             const std::optional<Scaling> mode = ScalingNamed(value);
             if (mode) o.scaling = *mode;
             return mode.has_value();
         },
     .needs = "sharp, integer or nearest",
     .choices = kScalingModes,
     .window = true},
    {.name = "--renderer",
     .value = "NAME",
     .help = "how the window draws: auto (the default: OpenGL on a GPU, the CPU where OpenGL is "
             "software, else SDL's renderer), opengl, cpu or sdl",
     .set =
         [](const OptionRow&, std::string_view value, Options& o) {
             const std::optional<Renderer> renderer = RendererNamed(value);
             if (renderer) o.renderer = *renderer;
             return renderer.has_value();
         },
     .needs = "auto, opengl, cpu or sdl",
     .choices = kRenderers,
     .window = true},
    {.name = "--fullscreen",
     .help = "starts in fullscreen",
     .set = SetSwitch<&Options::fullscreen>,
     .window = true},
    {.name = "--volume",
     .value = "N",
     .help = "the sound device's volume in percent, 0 to 100 (default 100); --wav is not affected",
     .set = SetNumber<&Options::volume>,
     .range = {0, 100},
     .window = true},
    {.name = "--screenshot-dir",
     .value = "DIR",
     .help = "where F12 saves its screenshots, making DIR when missing (default: the "
             "current folder)",
     .set = SetText<&Options::screenshot_dir>,
     .needs = "a directory",
     .window = true},
    {.name = "--verbose",
     .help = "at the end of a window run, prints the sound device's underruns and dropped "
             "samples and the window's frame counts",
     .set = SetSwitch<&Options::verbose>,
     .window = true},
    {.name = "--from",
     .value = "NAME",
     .help = "starts at that effect (named as --list-effects names it, in any case): the "
             "machine runs unseen and unheard up to its first frame, and from there shows, plays "
             "and records just what the whole show does",
     .set = SetEffect,
     .choices = kEffectNames},
    {.name = "--list-effects",
     .help = "prints the names of the show's effects, in their order",
     .action = Action::ListEffects},
    {.name = "--verify",
     .help = "plays the show headless with --seed 1, once with --keys y25 and once with --keys "
             "n, and checks every frame and the sound against the digests built in: prints "
             "verified, or the first frame or moment that differs; exit code 0 or 1",
     .action = Action::Verify},
    {.name = "--help", .help = "prints this help", .action = Action::Help, .alias = "-h"},
    {.name = "--version", .help = "prints the version", .action = Action::Version},
};

const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : kOptions) {
        if (row.name == name || (!row.alias.empty() && row.alias == name)) return &row;
    }
    return nullptr;
}

// "--png, --record or --hash"; with `last` empty, all after commas.
std::string OneOf(std::span<const std::string_view> names, std::string_view last) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i + 1 == names.size() && i > 0 && !last.empty()) {
            text.append(" ").append(last).append(" ");
        } else if (i > 0) {
            text.append(", ");
        }
        text.append(names[i]);
    }
    return text;
}

std::string Needs(const OptionRow& row) {
    if (!row.needs.empty()) return std::string(row.needs);
    if (!row.choices.empty()) return "one of " + OneOf(row.choices, "");
    return "a whole number from " + std::to_string(row.range.low) + " to " +
           std::to_string(row.range.high);
}

// "--keys TEXT", "--help, -h": the option as --help and the README spell it.
std::string Spelling(const OptionRow& row) {
    std::string text(row.name);
    if (!row.value.empty()) text.append(" ").append(row.value);
    if (!row.alias.empty()) text.append(", ").append(row.alias);
    return text;
}

// "" when a card at `base` leaves every other device of the modelled PC its ports; else the
// first port it would take and whose it is. The model itself answers: a machine with the card
// and one without are compared port by port, so a device added later is counted too.
std::string CardPortClash(uint16_t base) {
    pc::MachineConfig bare;
    bare.gus_card = false;
    pc::MachineConfig with_card;
    with_card.gus_port = base;
    const pc::Machine without(bare), with(with_card);
    for (uint32_t port = base; port <= base + kGusPortSpan; ++port) {
        const auto p = static_cast<uint16_t>(port);
        const std::string_view owner = without.PortDevice(p);
        if (!owner.empty() && with.PortDevice(p) != owner) {
            return "port " + HexPort(port) + " of " + std::string(owner);
        }
    }
    return "";
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
    ParsedCommandLine result;
    Options& o = result.options;
    auto fail = [&result](std::string reason) {
        result.action = Action::BadUsage;
        result.error = Printable(reason);
        return result;
    };

    std::vector<const OptionRow*> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> inline_value;
        if (const size_t eq = name.find('='); name.starts_with("--") && eq != name.npos) {
            inline_value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const OptionRow* row = FindOption(name);
        if (!row) return fail("unknown option " + std::string(args[i]));
        const std::string n(row->name);
        if (row->action == Action::Help || row->action == Action::Version) {
            result.action = row->action;
            return result;
        }

        // The value: after '=' or in the next argument.
        std::string_view value;
        if (row->value.empty()) {
            if (inline_value) return fail(n + " takes no value");
        } else if (inline_value) {
            value = *inline_value;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return fail(n + " needs a value");
        }
        if (row->set != nullptr && !row->set(*row, value, o)) {
            std::string reason = n + " needs " + Needs(*row);
            if (!value.empty()) reason += ", not " + std::string(value);
            return fail(reason);
        }
        given.push_back(row);
    }
    auto was_given = [&given](std::string_view name) {
        return std::any_of(given.begin(), given.end(),
                           [name](const OptionRow* row) { return row->name == name; });
    };
    // --verify plays a show of its own: an option beside it would be ignored without a word.
    const auto request = std::find_if(given.begin(), given.end(), [](const OptionRow* row) {
        return row->action != Action::Run;
    });
    if (request != given.end()) {
        const auto other = std::find_if(given.begin(), given.end(),
                                        [&](const OptionRow* row) { return row != *request; });
        if (other != given.end()) {
            return fail(std::string((*request)->name) + " takes no other option, not " +
                        std::string((*other)->name));
        }
        result.action = (*request)->action;
        return result;
    }
    for (const OptionRow* row : given) {
        const std::string n(row->name);
        if (row->window && o.headless) return fail(n + " needs a window, not --headless");
        if (!row->with.empty() && std::none_of(row->with.begin(), row->with.end(), was_given))
            return fail(n + " needs " + OneOf(row->with, "or"));
    }
    if (o.for_video_site) {
        if (!was_given("--record-rate")) o.record_rate = VideoSite::kRate;
        if (!was_given("--type-interval")) o.type_interval = VideoSite::kTypeInterval;
        if (!was_given("--record-size") && VideoFormatOf(o.record_path) == VideoFormat::Mp4) {
            o.record_width = VideoSite::kWidth;
            o.record_height = VideoSite::kHeight;
        }
    }
    if (o.gus_card) {
        if (const std::string clash = CardPortClash(o.gus_port); !clash.empty()) {
            return fail("--gus-port " + HexPort(o.gus_port) + " would put the sound card on " +
                        clash + "; the card's jumpers offer 210 to 260");
        }
    }
    // Standard output by another name is taken as "-": its writes would otherwise go in among
    // the console's text or another output's, as "-" keeps them from doing.
    std::vector<std::string> on_stdout;
    if (o.hash) on_stdout.push_back("--hash");
    for (const auto& [name, path] :
         {std::pair{"--wav", &o.wav_path}, std::pair{"--positions", &o.positions_path},
          std::pair{"--trace", &o.trace_path}}) {
        if (*path != "-" && !NamesStandardOutput(*path)) continue;
        on_stdout.push_back(std::string(name) + " " + *path);
        *path = "-";
    }
    for (const auto& [name, path] : {std::pair{"--record", &o.record_path},
                                     std::pair{"--contact-sheet", &o.contact_sheet_path}}) {
        if (NamesStandardOutput(*path)) {
            return fail(std::string(name) + " " + *path +
                        " is standard output, which only --hash, --wav, --positions and "
                        "--trace write to: give it a file");
        }
    }
    if (on_stdout.size() > 1) {
        const std::vector<std::string_view> names(on_stdout.begin(), on_stdout.end());
        return fail(OneOf(names, "and") + (names.size() == 2 ? " cannot both" : " cannot all") +
                    " use standard output");
    }
    if (const std::string clash = OutputClash(o); !clash.empty()) return fail(clash);
    return result;
}

std::vector<OptionText> OptionTexts() {
    std::vector<OptionText> texts;
    for (const OptionRow& row : kOptions)
        texts.push_back({row.name, row.value, row.help, row.alias, row.choices, row.suggested});
    return texts;
}

std::string UsageText() {
    size_t column = kHelpColumn;
    for (const OptionRow& row : kOptions)
        column = std::max(column, Spelling(row).size() + 2);

    std::string text =
        "usage: intro [options]\n\nPlays the intro in a window with sound, or headless into "
        "files.\n\n";
    for (const OptionRow& row : kOptions) {
        const size_t indent = 2 + column;
        std::string line(2, ' ');
        line += Spelling(row);
        line.resize(indent, ' ');
        // Words that would pass the width go on a line of their own under the text's column.
        size_t line_start = 0;
        std::string_view words = row.help;
        for (bool first = true; !words.empty(); first = false) {
            const size_t space = words.find(' ');
            const std::string_view word = words.substr(0, space);
            words = space == words.npos ? std::string_view() : words.substr(space + 1);
            if (!first && line.size() - line_start + 1 + word.size() > kHelpWidth) {
                line += '\n';
                line_start = line.size();
                line.append(indent, ' ');
            } else if (!first) {
                line += ' ';
            }
            line += word;
        }
        text += line;
        text += '\n';
    }
    text += '\n';
    text += HostKeysHelp();
    return text;
}

std::string OptionsTableMarkdown() {
    std::string table = "| option | what it does |\n|---|---|\n";
    // A '|' inside a cell, even in code, would end it.
    auto escaped = [](std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c == '|') out += '\\';
            out += c;
        }
        return out;
    };
    for (const OptionRow& row : kOptions) {
        table += "| `" + escaped(Spelling(row)) + "` | " + escaped(row.help) + " |\n";
    }
    return table;
}

std::string VersionText() {
    return std::string("intro ") + INTRO_VERSION;
}

std::string LicenceText() {
    return "Copyright 2026-2027 the intro developers\n"
           "MIT licence: free to use, copy, change and pass on, with this notice; no warranty.\n"
           "Its whole text is in LICENSE, or /usr/share/doc/intro/copyright where installed.\n";
}

std::string QuotedArgument(std::string_view argument) {
    const bool plain =
        !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_./=,:+@%", c);
        });
    if (plain) return std::string(argument);
    std::string quoted = "'";
    for (const char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace host
