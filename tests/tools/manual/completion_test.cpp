// Tab completion as bash and zsh run it: the scripts made from an options table, loaded by the
// shell and asked to complete, for the program's own table and for one with every kind of value.
// zsh's is typed into an interactive zsh on a pseudo-terminal
// (tests/tools/manual/zsh_complete.zsh).
#include "manual/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "host/app/options.h"
#include "support/intro_process.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

using Words = std::vector<std::string>;

bool Have(const char* shell) {
    return std::system((std::string("command -v ") + shell + " > /dev/null 2>&1").c_str()) == 0;
}

// The lines `command` prints, without carriage returns, in order.
Words OutputLines(const std::string& command) {
    Words lines;
    FILE* pipe = popen(command.c_str(), "r");
    std::string line;
    for (int c; pipe != nullptr && (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    if (pipe != nullptr) pclose(pipe);
    return lines;
}

Words SortedUnique(Words words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// The words of `line` as bash hands them to a completion function: split at spaces and around
// each '=' (COMP_WORDBREAKS), the last one being completed, empty after a space.
Words BashWords(const std::string& line) {
    Words words{""};
    for (const char c : line) {
        if (c == ' ') {
            words.emplace_back();
        } else if (c == '=') {
            if (words.back().empty()) words.pop_back();
            words.push_back("=");
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    if (words.back().empty() && line.ends_with('=')) words.pop_back();
    return words;
}

// What bash offers for `intro LINE` in `folder`.
Words BashOffers(const std::string& script, const std::string& line, const fs::path& folder) {
    const std::string path = testing_support::TempPath("completion.bash");
    std::ofstream(path) << script;
    const Words words = BashWords(line);
    std::string command =
        "cd '" + folder.string() + "' && bash -c 'source \"$0\"; COMP_WORDS=(intro";
    for (const std::string& word : words)
        command += " \"" + word + "\"";
    command += "); COMP_CWORD=" + std::to_string(words.size()) +
               "; _intro; printf \"%s\\n\" \"${COMPREPLY[@]}\"' " + path;
    Words offered;
    for (const std::string& word : OutputLines(command))
        if (!word.empty()) offered.push_back(word);
    std::remove(path.c_str());
    return SortedUnique(offered);
}

// What zsh offers for `intro LINE` in `folder`, the script being the completion function _intro.
// A hang is the shell's fault, so it is bounded, and an empty answer then fails the case.
Words ZshOffers(const std::string& script, const std::string& line, const fs::path& folder) {
    const fs::path functions = testing_support::TempPath("zsh-functions");
    fs::create_directories(functions);
    std::ofstream(functions / "_intro") << script;
    const std::string command = "cd '" + folder.string() + "' && timeout 60 zsh -f '" +
                                INTRO_SOURCE_DIR "/tests/tools/manual/zsh_complete.zsh' '" +
                                functions.string() + "' 'intro " + line + "'";
    Words offered;
    for (const std::string& output : OutputLines(command))
        if (output.starts_with("HIT:")) offered.push_back(output.substr(4));
    fs::remove_all(functions);
    return SortedUnique(offered);
}

// Every option and alias of --help.
Words HelpOptions() {
    Words help;
    const std::string usage = host::UsageText();
    const std::regex option("\n  (--[a-z-]+)[^,\n]*(, (-[a-z]))?");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it) {
        help.push_back((*it)[1]);
        if ((*it)[3].matched) help.push_back((*it)[3]);
    }
    return SortedUnique(help);
}

struct Case {
    std::string line;  // after "intro ", the last word being completed
    Words offered;
};

// Each case's line completed by bash and by zsh, in `folder`.
void ExpectOffered(std::span<const host::OptionText> options, std::span<const Case> cases,
                   const fs::path& folder) {
    for (const char* shell : {"bash", "zsh"}) {
        if (!Have(shell)) {
            ADD_FAILURE() << "no " << shell << ": scripts/install-deps --tests installs it";
            continue;
        }
        const bool bash = std::string(shell) == "bash";
        const std::string script = bash ? BashCompletion(options) : ZshCompletion(options);
        for (const Case& c : cases) {
            const Words offered =
                bash ? BashOffers(script, c.line, folder) : ZshOffers(script, c.line, folder);
            EXPECT_EQ(offered, c.offered) << shell << ": intro " << c.line;
        }
    }
}

// Every option of --help, and nothing else, completes from a dash; the fixed values of the
// program's own options are offered after them.
TEST(Completion, OffersEveryOptionOfHelpAndTheProgramsValues) {
    const std::vector<host::OptionText> options = host::OptionTexts();
    const Case cases[] = {
        {"-", HelpOptions()},
        {"--scaling ", {"integer", "nearest", "sharp"}},
        {"--renderer ", {"auto", "cpu", "opengl", "sdl"}},
        {"--record-rate 2", {"24", "25"}},
        {"--record-size 16", {"1600x1200"}},  // a common size; any other 4:3 is taken too
        {"--from r", {"rotozoom"}},
    };
    ExpectOffered(options, cases, fs::temp_directory_path());
}

// Each suggested --record-size is one that --record-size takes.
TEST(Completion, EverySuggestedValueIsOneTheProgramTakes) {
    for (const host::OptionText& option : host::OptionTexts()) {
        for (const std::string_view value : option.suggested) {
            const std::vector<std::string_view> args = {"--record", "x.mkv", option.name, value};
            const host::ParsedCommandLine parsed = host::ParseCommandLine(args);
            EXPECT_EQ(parsed.action, host::ParsedCommandLine::Action::Run)
                << option.name << " " << value << ": " << parsed.error;
        }
    }
}

// A value is completed as its kind asks, whichever option it belongs to, by both shells: a new
// row of the table needs nothing more. zsh takes the value after '=' or in the next word.
TEST(Completion, EachKindOfValueIsCompletedAsItAsks) {
    constexpr std::string_view kShapes[] = {"cube", "cone", "sphere"};
    constexpr std::string_view kSizes[] = {"640x400", "1024x768", "1600x1200"};
    const host::OptionText options[] = {
        {"--out-dir", "DIR", "where to write: a folder", "", {}, {}},
        {"--out-file", "FILE", "what to write", "", {}, {}},
        {"--shape", "NAME", "which shape [of three]", "", kShapes, {}},
        {"--size", "WxH", "how big (a guess)", "", {}, kSizes},
        {"--count", "N", "how many", "", {}, {}},
        {"--quiet", "", "says nothing", "-q", {}, {}},
    };
    const fs::path folder = testing_support::TempPath("completion");
    fs::create_directories(folder / "shots");
    std::ofstream(folder / "show.wav").put('\n');
    const Case cases[] = {
        {"--out-d", {"--out-dir"}},
        {"-", {"--count", "--out-dir", "--out-file", "--quiet", "--shape", "--size", "-q"}},
        {"--out-dir s", {"shots"}},               // folders only
        {"--out-file s", {"shots", "show.wav"}},  // files, and folders to go into
        {"--shape c", {"cone", "cube"}},
        {"--shape=s", {"sphere"}},
        {"--shape=", {"cone", "cube", "sphere"}},
        {"--size 1", {"1024x768", "1600x1200"}},
        {"--count ", {}},  // a number of the user's own
        {"--quiet --sh", {"--shape"}},
    };
    ExpectOffered(options, cases, folder);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tools
