// Parses the command line: GNU-style long options, each value in the next argument or after
// '=', every mistake reported in one line.
#include "host/options.h"

#include <charconv>

#include "pc/bios.h"

namespace host {
namespace {

// Turns the argument list into an action and a set of options in one pass from left to right. An
// argument is split at '=', then tried as help or version, as a switch from the table, and last as
// an option with a value, whose text goes through one of the small parsers. The first mistake ends
// the pass with its reason. When an option is repeated, the later value replaces the earlier one.
constexpr int kMaxScale = 16;
// The GF1's ports reach base + 107h, so a base beyond this would wrap the I/O space.
constexpr uint32_t kHighestGusPort = 0xFFFF - 0x107;

// True only when the whole text is one number that fits T: "12x" stops at the x and fails, as do a
// leading space or plus sign and a value too large. The "12x" case still stores 12 in `value`, so
// callers must look at the result first.
template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "220", "220h", "0x220": the forms a DOS user would write a port in.
bool ParseHexPort(std::string_view text, uint32_t& port) {
    // Only one mark comes off: "0x220h" loses its prefix, then fails at the h.
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    else if (text.ends_with('h') || text.ends_with('H'))
        text.remove_suffix(1);
    return ParseNumber(text, port, 16);
}

// "5" means frames 5 to 5. Otherwise the first dash splits the text and both sides must be
// numbers, so "5-", "-5" and "1-2-3" fail, and so does "9-3" for its order. `range` may be half
// written on failure.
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

// `\r` (backslash, r) is Enter, `\\` a backslash; a real CR is Enter as it stands.
std::string UnescapeKeys(std::string_view text) {
    std::string keys;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both characters are consumed together, so a doubled backslash followed by r gives a
        // backslash and a plain r, not Enter. A backslash at the end, or before another character,
        // stays as typed.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == '\\')) {
            keys += text[i + 1] == 'r' ? '\r' : '\\';
            ++i;
        } else {
            keys += text[i];
        }
    }
    return keys;
}

// The options that take no value: each sets one field.
struct Switch {
    std::string_view name;
    bool Options::*member;
    bool value;
};
// A switch added here needs no code in the parser, which writes `value` through the member
// pointer; --no-gus-card is the entry that clears its field.
constexpr Switch kSwitches[] = {
    {"--headless", &Options::headless, true},     {"--hash", &Options::hash, true},
    {"--timeline", &Options::timeline, true},     {"--fullscreen", &Options::fullscreen, true},
    {"--no-gus-card", &Options::gus_card, false},
};

const Switch* FindSwitch(std::string_view name) {
    for (const Switch& sw : kSwitches) {
        if (sw.name == name) return &sw;
    }
    return nullptr;
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
    ParsedCommandLine result;
    Options& o = result.options;
    // Returns a copy of the whole result, so `return fail(...)` leaves the parser; options set
    // before the mistake are still in it.
    auto fail = [&result](std::string reason) {
        result.action = ParsedCommandLine::Action::BadUsage;
        result.error = std::move(reason);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> inline_value;
        // The first '=' splits, so "--wav=a=b.wav" has the value "a=b.wav".
        if (const size_t eq = name.find('='); name.starts_with("--") && eq != name.npos) {
            inline_value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // The value of an option that takes one: after '=' or the next argument.
        std::string_view value;
        // Moves `i` past the argument it takes, so the loop does not read it as an option. That
        // argument is taken whatever it looks like: "--keys --hash" types the text "--hash".
        auto take_value = [&]() {
            if (inline_value) {
                value = *inline_value;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        const std::string n(name);

        // Returns at once, so mistakes after it go unreported, while one before it has already
        // ended the parse.
        if (name == "--help" || name == "-h") {
            result.action = ParsedCommandLine::Action::Help;
            return result;
        }
        if (name == "--version") {
            result.action = ParsedCommandLine::Action::Version;
            return result;
        }
        if (const Switch* sw = FindSwitch(name)) {
            if (inline_value) return fail(n + " takes no value");
            o.*(sw->member) = sw->value;
            continue;
        }
        // Tested before a value is taken, so an unknown name is reported as such and args[i] is
        // still the argument as typed. A new option with a value needs its name here as well as a
        // branch below.
        if (name != "--keys" && name != "--seed" && name != "--png" && name != "--frames" &&
            name != "--wav" && name != "--gus-port" && name != "--scale") {
            return fail("unknown option " + std::string(args[i]));
        }
        if (!take_value()) return fail(n + " needs a value");
        const std::string v(value);

        if (name == "--keys") {
            o.keys = UnescapeKeys(value);
        } else if (name == "--seed") {
            uint64_t seed = 0;
            if (!ParseNumber(value, seed)) return fail("--seed needs a whole number, not " + v);
            // Seeds that differ by a multiple of kTicksPerDay set the same value; the remainder is
            // taken in 64 bits, before the narrowing.
            o.seed = static_cast<uint32_t>(seed % pc::kTicksPerDay);
        } else if (name == "--png") {
            if (value.empty()) return fail("--png needs a directory");
            o.png_dir = v;
        } else if (name == "--frames") {
            if (!ParseRange(value, o.frames)) {
                return fail("--frames needs a range A-B with A <= B, not " + v);
            }
        } else if (name == "--wav") {
            if (value.empty()) return fail("--wav needs a file name");
            o.wav_path = v;
        } else if (name == "--gus-port") {
            uint32_t port = 0;
            // Parsed in 32 bits and held to FEF8h at most, so the cast to 16 bits loses nothing.
            if (!ParseHexPort(value, port) || port > kHighestGusPort) {
                return fail("--gus-port needs a hexadecimal port such as 220, not " + v);
            }
            o.gus_port = static_cast<uint16_t>(port);
        } else if (name == "--scale") {
            if (!ParseNumber(value, o.scale) || o.scale < 1 || o.scale > kMaxScale) {
                return fail("--scale needs a whole number from 1 to " + std::to_string(kMaxScale) +
                            ", not " + v);
            }
        }
    }
    // Checked after the loop, so the order of the two switches does not matter.
    if (o.headless && o.fullscreen) return fail("--fullscreen needs a window, not --headless");
    return result;
}

std::string UsageText() {
    // A raw string, so the \r in the text prints as the two characters a user types.
    return R"(usage: intro [options]

Plays the intro in a window with sound, or headless into files.

  --headless        no window and no sound device: run as fast as possible
  --keys TEXT       keys typed before the start (\r is Enter), e.g. --keys y25 or --keys n
  --seed N          fixes the time of day at power-on, so every run is the same
  --png DIR         writes every frame as DIR/frame-NNNNNN.png
  --frames A-B      records only frames A to B (for --png and --hash)
  --hash            prints one line per frame: number, mode, digest of pixels and DAC
  --timeline        prints the first and last frame of every effect at the end
  --wav FILE        writes the sound card's output as 16-bit stereo 48 kHz WAV
  --gus-port HEX    the sound card's base port (default 220)
  --no-gus-card     a PC without a sound card
  --scale N         window size, N times 320 x 240 (default 3)
  --fullscreen      starts in fullscreen
  --help, --version

In the window: F11 or Alt+Enter toggles fullscreen, F12 saves a screenshot.
)";
}

std::string VersionText() {
    return std::string("intro ") + INTRO_VERSION;
}

}  // namespace host
