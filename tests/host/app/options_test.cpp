// The command line: what each option sets, and the one-line reasons for bad usage.
#include "host/app/options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/intro_process.h"

namespace host {
namespace {

using Action = ParsedCommandLine::Action;

ParsedCommandLine Parse(const std::vector<std::string_view>& args) {
    return ParseCommandLine(args);
}

Options With(void (*change)(Options&)) {
    Options options;
    change(options);
    return options;
}

TEST(Options, EachOptionSetsItsField) {
    const struct {
        std::vector<std::string_view> args;
        Options expected;
    } cases[] = {
        {{}, Options{}},
        {{"--headless"}, With([](Options& o) { o.headless = true; })},
        // Backslash-r is Enter, as is a real CR; a double backslash is one backslash, and any
        // other backslash stays as typed.
        {{"--keys", "y2\\r5"}, With([](Options& o) { o.keys = "y2\r5"; })},
        {{"--keys=a\rb\\\\c\\x"}, With([](Options& o) { o.keys = "a\rb\\c\\x"; })},
        // The seed is the BIOS tick count at power-on, so it wraps at one day (1800B0h).
        {{"--seed", "42"}, With([](Options& o) { o.seed = 42; })},
        {{"--seed", "1573040"}, With([](Options& o) { o.seed = 0; })},
        {{"--seed", "1573041"}, With([](Options& o) { o.seed = 1; })},
        {{"--png", "out", "--frames", "10-20"}, With([](Options& o) {
             o.png_dir = "out";
             o.frames = {10, 20};
         })},
        {{"--frames", "7", "--hash"}, With([](Options& o) {
             o.frames = {7, 7};
             o.hash = true;
         })},
        {{"--hash", "--timeline"}, With([](Options& o) { o.hash = o.timeline = true; })},
        {{"--wav", "show.wav"}, With([](Options& o) { o.wav_path = "show.wav"; })},
        // The container is the extension's, in any case; sizes are 4:3 with an even height.
        {{"--record", "show.MKV", "--record-size", "1024x768"}, With([](Options& o) {
             o.record_path = "show.MKV";
             o.record_width = 1024;
             o.record_height = 768;
         })},
        {{"--record=a.mp4", "--record-size=320x240"}, With([](Options& o) {
             o.record_path = "a.mp4";
             o.record_width = 320;
             o.record_height = 240;
         })},
        {{"--contact-sheet", "show.PNG", "--contact-sheet-frames", "12"}, With([](Options& o) {
             o.contact_sheet_path = "show.PNG";
             o.contact_sheet_frames = 12;
         })},
        {{"--record-size", "3840X2880", "--record", "a.mkv"}, With([](Options& o) {
             o.record_path = "a.mkv";
             o.record_width = 3840;
             o.record_height = 2880;
         })},
        // Or the show's own pixels, which the file shows at 4:3; without a size, the format's.
        {{"--record", "a.mp4", "--record-size", "640x400"}, With([](Options& o) {
             o.record_path = "a.mp4";
             o.record_width = 640;
             o.record_height = 400;
         })},
        {{"--record", "a.mkv"}, With([](Options& o) { o.record_path = "a.mkv"; })},
        // Ports in the forms a DOS user writes them.
        {{"--gus-port", "240"}, With([](Options& o) { o.gus_port = 0x240; })},
        {{"--gus-port=0x260"}, With([](Options& o) { o.gus_port = 0x260; })},
        {{"--gus-port", "210h"}, With([](Options& o) { o.gus_port = 0x210; })},
        {{"--no-gus-card"}, With([](Options& o) { o.gus_card = false; })},
        // An effect as --list-effects names it, in any case, or with spaces as earlier versions
        // printed it.
        {{"--from", "logo-reveal"}, With([](Options& o) { o.from = "logo-reveal"; })},
        {{"--from=maze walk"}, With([](Options& o) { o.from = "maze-walk"; })},
        {{"--from", "Spinning-OBJECT"}, With([](Options& o) { o.from = "spinning-object"; })},
        {{"--scale", "2", "--fullscreen"}, With([](Options& o) {
             o.scale = 2;
             o.fullscreen = true;
         })},
        {{"--scaling", "integer", "--renderer", "cpu", "--volume", "0", "--screenshot-dir", "shots",
          "--verbose"},
         With([](Options& o) {
             o.scaling = Scaling::Integer;
             o.renderer = Renderer::Cpu;
             o.volume = 0;
             o.screenshot_dir = "shots";
             o.verbose = true;
         })},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = Parse(c.args);
        const std::string shown = c.args.empty() ? "(none)" : std::string(c.args[0]);
        ASSERT_EQ(parsed.action, Action::Run) << shown << ": " << parsed.error;
        EXPECT_EQ(parsed.options, c.expected) << shown;
    }
}

TEST(Options, HelpAndVersionWinOverTheRest) {
    EXPECT_EQ(Parse({"--scale", "2", "--help"}).action, Action::Help);
    EXPECT_EQ(Parse({"-h"}).action, Action::Help);
    EXPECT_EQ(Parse({"--version", "--bogus"}).action, Action::Version);
    EXPECT_EQ(Parse({"--verify", "--help"}).action, Action::Help);
    EXPECT_EQ(VersionText().rfind("intro ", 0), 0u);
}

// --version names the licence that the LICENSE file holds, with the same copyright line.
TEST(Options, VersionNamesTheLicenceOfTheLicenseFile) {
    std::ifstream file(INTRO_SOURCE_DIR "/LICENSE");
    std::stringstream licence;
    licence << file.rdbuf();
    ASSERT_EQ(licence.str().rfind("MIT License\n", 0), 0u) << licence.str().substr(0, 40);
    const std::string text = LicenceText();
    const std::string copyright = text.substr(0, text.find('\n') + 1);
    EXPECT_NE(licence.str().find("\n" + copyright), std::string::npos) << copyright;
    EXPECT_NE(text.find("MIT licence"), std::string::npos) << text;
}

// --verify and --list-effects are requests of their own: an option beside one would be
// ignored, so it is refused.
TEST(Options, VerifyAndListEffectsStandAlone) {
    EXPECT_EQ(Parse({"--verify"}).action, Action::Verify);
    EXPECT_EQ(Parse({"--list-effects"}).action, Action::ListEffects);
    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--verify", "--png", "x"}, "--verify takes no other option, not --png"},
        {{"--keys", "y", "--verify"}, "--verify takes no other option, not --keys"},
        {{"--list-effects", "--verify"}, "--list-effects takes no other option, not --verify"},
        {{"--verify=1"}, "--verify takes no value"},
        {{"--wav", "-", "--positions", "-"},
         "--wav - and --positions - cannot both use standard output"},
        {{"--trace", "-", "--hash"}, "--hash and --trace - cannot both use standard output"},
        {{"--positions", "-", "--hash", "--wav", "-"},
         "--hash, --wav - and --positions - cannot all use standard output"},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = Parse(c.args);
        EXPECT_EQ(parsed.action, Action::BadUsage) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Standard output under another name is "-": two outputs on it are refused as "-" twice is,
// as are a video or a contact sheet there, and one FIFO named by two outputs as one file is.
TEST(Options, StandardOutputByAnotherNameIsMinus) {
    const std::string base = testing_support::TempPath("stdout-names");
    const std::string video = base + ".mkv", sheet = base + ".png", fifo = base + ".fifo";
    std::filesystem::create_symlink("/dev/stdout", video);
    std::filesystem::create_symlink("/dev/stdout", sheet);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::vector<std::string_view> args;
        std::string error;
    } cases[] = {
        {{"--wav", "/dev/stdout", "--hash"},
         "--hash and --wav /dev/stdout cannot both use standard output"},
        {{"--positions", "/proc/self/fd/1", "--wav", "-"},
         "--wav - and --positions /proc/self/fd/1 cannot both use standard output"},
        {{"--wav", "/dev/fd/1", "--positions", "/dev/stdout"},
         "--wav /dev/fd/1 and --positions /dev/stdout cannot both use standard output"},
        {{"--record", video},
         "--record " + video +
             " is standard output, which only --hash, --wav, --positions and --trace write to: "
             "give it a file"},
        {{"--contact-sheet", sheet}, "--contact-sheet " + sheet + " is standard output"},
        {{"--wav", fifo, "--positions", fifo},
         "--wav " + fifo + " and --positions " + fifo + " name the same file"},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = Parse(c.args);
        EXPECT_EQ(parsed.action, Action::BadUsage) << c.error;
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
    const ParsedCommandLine alone = Parse({"--wav", "/dev/stdout"});
    EXPECT_EQ(alone.action, Action::Run) << alone.error;
    EXPECT_EQ(alone.options.wav_path, "-");
    for (const std::string& path : {video, sheet, fifo})
        std::filesystem::remove(path);
}

TEST(Options, BadUsageGivesOneLineThatNamesTheOption) {
    const struct {
        std::vector<std::string_view> args;
        const char* reason_mentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"game.exe"}, "game.exe"},
        {{"--keys"}, "--keys needs a value"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "12x"}, "--seed"},
        {{"--frames", "20-10"}, "--frames"},
        {{"--frames", "5-"}, "--frames"},
        {{"--gus-port", "22g"}, "--gus-port"},
        // Its ports run to base + 107h: a base this high would wrap the I/O space.
        {{"--gus-port", "FF00"}, "--gus-port"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "17"}, "--scale"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--png", ""}, "--png"},
        {{"--headless", "--fullscreen"}, "--fullscreen"},
        {{"--seed"}, "--seed needs a value"},
        {{"--scale", "x"}, "--scale needs a whole number from 1 to 16, not x"},
        {{"--png="}, "--png needs a directory"},
        {{"--scaling", "blurry"}, "--scaling needs sharp, integer or nearest, not blurry"},
        {{"--renderer", "vulkan"}, "--renderer needs auto, opengl, cpu or sdl, not vulkan"},
        {{"--volume", "101"}, "--volume needs a whole number from 0 to 100, not 101"},
        {{"--record", "show.avi"},
         "--record needs a file name ending in .mkv or .mp4, not show.avi"},
        {{"--record", "mkv"}, "--record"},
        {{"--record-size", "1600x1000"}, "--record-size needs a 4:3 size"},
        {{"--record-size", "4000x3000"}, "--record-size"},
        {{"--record-size", "316x237"}, "--record-size"},  // 4:3, but an odd height
        {{"--record-size", "1600"}, "--record-size"},
        // Sizes whose products overflow an int: 4 x 1073742064 wraps to 960, 3 x 320.
        {{"--record-size", "320x1073742064"}, "--record-size needs a 4:3 size"},
        {{"--record-size", "2000000000x1500000000"}, "--record-size needs a 4:3 size"},
        {{"--record-size", "640x401"}, "--record-size needs a 4:3 size"},
        {{"--contact-sheet-frames", "0"}, "--contact-sheet-frames needs a whole number from 1"},
        {{"--contact-sheet", "show.jpg"}, "--contact-sheet needs a file name ending in .png"},
        {{"--contact-sheet", "png"}, "--contact-sheet needs a file name ending in .png"},
        {{"--from", "maze_walk"}, "--from needs one of maze-walk, logo-reveal"},
        // Options that do nothing without another: a forgotten one is said, not ignored.
        {{"--record-size", "320x240", "--wav", "a.wav"}, "--record-size needs --record"},
        {{"--contact-sheet-frames", "4"}, "--contact-sheet-frames needs --contact-sheet"},
        {{"--frames", "3", "--wav", "a.wav"},
         "--frames needs --png, --record, --hash, --contact-sheet or --trace"},
        {{"--headless", "--scale", "2"}, "--scale needs a window, not --headless"},
        {{"--volume", "5", "--headless"}, "--volume needs a window, not --headless"},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = Parse(c.args);
        ASSERT_EQ(parsed.action, Action::BadUsage) << c.args[0];
        EXPECT_NE(parsed.error.find(c.reason_mentions), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

TEST(Options, BadArgumentsAreEchoedWithTheirControlCharactersShown) {
    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--x\x1b[2J"}, "unknown option --x\\x1B[2J"},  // would clear the screen
        {{"a\rb\nc\td\x7f"}, "unknown option a\\rb\\nc\\td\\x7F"},
        {{"--scale",
          "1\xc2\x9b"
          "2J"},
         "--scale needs a whole number from 1 to 16, not 1\\xC2\\x9B2J"},
        {{"caf\xc3\xa9"}, "unknown option caf\xc3\xa9"},  // UTF-8 text stays as it is
        {{"--from", "\xff\xfe"},
         "--from needs one of maze-walk, logo-reveal, picture-show, "
         "rotozoom, landscape, spinning-object, closing-screens, not "
         "\\xFF\\xFE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.args).error, c.error);
}

// The card's ports are base + 0..Bh and base + 100h..107h; none may be one that another device
// of the modelled PC decodes, or the card's handlers would take its place.
TEST(Options, TheCardMayNotTakeThePortsOfThePCsOwnDevices) {
    const struct {
        const char* base;
        const char* error;  // empty: accepted
    } cases[] = {
        {"210", ""},
        {"260", ""},
        {"300", ""},
        {"3d4", "--gus-port 3D4h would put the sound card on port 3D4h of the VGA"},
        {"2d0", "--gus-port 2D0h would put the sound card on port 3D4h of the VGA"},
        {"18", "--gus-port 18h would put the sound card on port 20h of the interrupt controllers"},
        {"a0", "--gus-port A0h would put the sound card on port A0h of the interrupt controllers"},
        {"3a", "--gus-port 3Ah would put the sound card on port 40h of the timer"},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = Parse({"--gus-port", c.base});
        if (*c.error == 0) {
            EXPECT_EQ(parsed.action, Action::Run) << c.base << ": " << parsed.error;
        } else {
            EXPECT_EQ(parsed.action, Action::BadUsage) << c.base;
            EXPECT_TRUE(parsed.error.starts_with(c.error)) << parsed.error;
            EXPECT_NE(parsed.error.find("210 to 260"), std::string::npos) << parsed.error;
        }
    }
    // Without a card no port is taken.
    EXPECT_EQ(Parse({"--gus-port", "3d4", "--no-gus-card"}).action, Action::Run);
}

TEST(Options, HelpShowsEveryOptionOnItsOwnLine) {
    const std::string help = UsageText();
    // Each at the start of its line, its text in one column after the longest option.
    for (const char* line : {"\n  --headless +no window", "\n  --scale N +window size",
                             "\n  --help, -h +prints this help"}) {
        EXPECT_TRUE(std::regex_search(help, std::regex(line))) << line;
    }
    auto column = [&help](const char* option, const char* text) {
        const size_t line = help.find(std::string("\n  ") + option);
        return help.find(text, line) - line;
    };
    EXPECT_EQ(column("--headless", "no window"), column("--scale N", "window size"));
    // Long sentences wrap under their column, within 96 columns.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 96u) << line;
    EXPECT_NE(help.find("\n                    "), std::string::npos);
}

// The README's table of options is the one --help comes from; on a difference, the table to
// paste is in the failure message.
TEST(Options, ReadmeTableIsTheProgramsOwn) {
    std::ifstream file(INTRO_SOURCE_DIR "/README.md");
    ASSERT_TRUE(file) << "no README.md";
    std::string line, table;
    bool in_section = false;
    while (std::getline(file, line)) {
        if (line.starts_with("## ")) in_section = line == "## Options";
        if (in_section && line.starts_with("|")) table += line + "\n";
    }
    EXPECT_EQ(table, OptionsTableMarkdown()) << "the README's table should read:\n"
                                             << OptionsTableMarkdown();
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The command line a recording keeps reads back in a shell as the arguments it was.
TEST(Options, QuotedArgumentsReadBackInAShell) {
    const struct {
        std::string_view argument, quoted;
    } cases[] = {
        {"--record=show.mkv", "--record=show.mkv"},
        {"y25\r", "'y25\r'"},
        {"my show.mkv", "'my show.mkv'"},
        {"it's", "'it'\\''s'"},
        {"", "''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedArgument(c.argument), c.quoted) << c.argument;
}

}  // namespace
}  // namespace host
