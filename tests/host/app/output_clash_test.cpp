// Two outputs of one run on one file: found before the run, however the paths are spelt.
#include "host/app/output_clash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/intro_process.h"

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(OutputClash, TwoOutputsOnOneFileAreFoundHoweverItIsNamed) {
    const fs::path dir = testing_support::TempPath("clash");
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "real.wav") << "data";
    fs::create_symlink(dir / "real.wav", dir / "link.wav");
    fs::create_hard_link(dir / "real.wav", dir / "hard.wav");
    fs::create_symlink("later.wav", dir / "ahead.wav");
    const std::string d = dir.string();
    const struct {
        std::vector<std::string> args;
        std::string clash;  // empty: none
    } cases[] = {
        {{"--wav", d + "/same.mkv", "--record", d + "/same.mkv"},
         "--wav " + d + "/same.mkv and --record " + d + "/same.mkv name the same file"},
        // A folder output clashes with a file of a name it writes.
        {{"--png", d + "/frames", "--wav", d + "/frames/frame-000009.png"},
         "--png " + d + "/frames and --wav " + d + "/frames/frame-000009.png name the same file"},
        {{"--png", d, "--positions", d}, "--png " + d + " and --positions " + d},
        {{"--stems", d, "--wav", d + "/mix.wav"}, "mix.wav and --stems " + d + " name"},
        {{"--stems", d, "--positions", d + "/voice-5.wav"}, "--stems " + d + " and --positions"},
        {{"--png", d, "--stems", d + "/sub/.."}, "name the same folder"},
        // Other spellings of one file.
        {{"--wav", d + "/sub/../x.wav", "--positions", d + "/x.wav"}, "--wav"},
        {{"--wav", d + "/link.wav", "--positions", d + "/real.wav"}, "--wav"},
        // A link to a file not made yet, and that file.
        {{"--wav", d + "/ahead.wav", "--positions", d + "/later.wav"}, "name the same file"},
        {{"--png", d, "--contact-sheet", d + "/frame-000001.png"}, "--png"},
        // A folder that does not exist yet, named with and without a slash at its end.
        {{"--png", d + "/new/", "--stems", d + "/new"}, "name the same folder"},
        {{"--stems", d + "/new/", "--positions", d + "/new/mix.wav"}, "name the same file"},
        {{"--positions", d + "/hard.wav", "--wav", d + "/real.wav"}, "--positions"},
        // Files of their own.
        {{"--png", d, "--wav", d + "/show.wav", "--stems", d + "/sub"}, ""},
        {{"--png", d, "--frames", "0-5", "--wav", d + "/frame-000009.png"}, ""},
        {{"--png", d, "--wav", d + "/frame-9.png", "--positions", d + "/frame-000009.csv"}, ""},
        {{"--stems", d, "--wav", d + "/voice-6.wav"}, ""},
        {{"--wav", "/dev/null", "--record", "/dev/null.mkv"}, ""},
        {{"--wav", "/dev/null", "--positions", "/dev/null"}, ""},
    };
    for (const auto& c : cases) {
        const std::vector<std::string_view> args(c.args.begin(), c.args.end());
        const ParsedCommandLine parsed = ParseCommandLine(args);
        ASSERT_EQ(parsed.action == ParsedCommandLine::Action::Run, c.clash.empty())
            << c.args[0] << " " << c.args[1] << ": " << parsed.error;
        EXPECT_EQ(OutputClash(parsed.options).empty(), c.clash.empty());
        EXPECT_NE(parsed.error.find(c.clash), std::string::npos) << parsed.error;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace host
