// Tab completion as bash runs it: the script made from an options table, sourced and asked to
// complete, for the program's own table and for one with every kind of value.
#include "manual/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/intro_process.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

bool HaveBash() {
    return std::system("command -v bash > /dev/null 2>&1") == 0;
}

// What _intro offers for the command line `words`, the last one being completed, in `folder`.
std::vector<std::string> Complete(const std::string& script, const std::vector<std::string>& words,
                                  const fs::path& folder) {
    const std::string path = testing_support::TempPath("completion.bash");
    std::ofstream(path) << script;
    std::string command =
        "cd '" + folder.string() + "' && bash -c 'source \"$0\"; COMP_WORDS=(intro";
    for (const std::string& word : words)
        command += " \"" + word + "\"";
    command += "); COMP_CWORD=" + std::to_string(words.size()) +
               "; _intro; printf \"%s\\n\" \"${COMPREPLY[@]}\"' " + path;
    std::vector<std::string> offered;
    FILE* bash = popen(command.c_str(), "r");
    std::string line;
    for (int c; bash != nullptr && (c = std::fgetc(bash)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
        } else if (!line.empty()) {
            offered.push_back(line);
            line.clear();
        }
    }
    if (bash != nullptr) pclose(bash);
    std::remove(path.c_str());
    std::sort(offered.begin(), offered.end());
    return offered;
}

using Words = std::vector<std::string>;

// Every option of --help, and nothing else, completes from nothing.
TEST(Completion, OffersEveryOptionOfHelp) {
    if (!HaveBash()) GTEST_SKIP() << "no bash";
    std::vector<std::string> help;
    const std::string usage = host::UsageText();
    const std::regex option("\n  (--[a-z-]+)[^,\n]*(, (-[a-z]))?");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it) {
        help.push_back((*it)[1]);
        if ((*it)[3].matched) help.push_back((*it)[3]);
    }
    std::sort(help.begin(), help.end());
    const std::string script = BashCompletion(host::OptionTexts());
    EXPECT_EQ(Complete(script, {""}, fs::temp_directory_path()), help);
    const std::string zsh = ZshCompletion(host::OptionTexts());
    for (const std::string& name : help)
        EXPECT_NE(zsh.find("'" + name), std::string::npos) << name;
}

// A value is completed as its kind asks, whichever option it belongs to: a new row of the
// table needs nothing more.
TEST(Completion, EachKindOfValueIsCompletedAsItAsks) {
    if (!HaveBash()) GTEST_SKIP() << "no bash";
    constexpr std::string_view kShapes[] = {"cube", "cone", "sphere"};
    const host::OptionText options[] = {
        {"--out-dir", "DIR", "where to write", "", {}},
        {"--out-file", "FILE", "what to write", "", {}},
        {"--shape", "NAME", "which shape", "", kShapes},
        {"--count", "N", "how many", "", {}},
        {"--quiet", "", "says nothing", "-q", {}},
    };
    const fs::path folder = testing_support::TempPath("completion");
    fs::create_directories(folder / "shots");
    std::ofstream(folder / "show.wav").put('\n');
    const std::string script = BashCompletion(options);
    const struct {
        Words words;
        Words offered;
    } cases[] = {
        {{"--out-d"}, {"--out-dir"}},
        {{"-"}, {"--count", "--out-dir", "--out-file", "--quiet", "--shape", "-q"}},
        {{"--out-dir", "s"}, {"shots"}},               // folders only
        {{"--out-file", "s"}, {"shots", "show.wav"}},  // files, and folders to go into
        {{"--shape", "c"}, {"cone", "cube"}},
        {{"--shape", "=", "s"}, {"sphere"}},             // --shape=s, as bash splits it
        {{"--shape", "="}, {"cone", "cube", "sphere"}},  // --shape=
        {{"--count", ""}, {}},                           // a number of the user's own
        {{"--quiet", "--sh"}, {"--shape"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& word : c.words)
            shown += word + " ";
        EXPECT_EQ(Complete(script, c.words, folder), c.offered) << shown;
    }
    fs::remove_all(folder);
}

TEST(Completion, ZshTakesEachValueAfterAnEqualsSignOrInTheNextWord) {
    constexpr std::string_view kShapes[] = {"cube", "cone"};
    const host::OptionText options[] = {
        {"--out-dir", "DIR", "where to write: a folder", "", {}},
        {"--shape", "NAME", "which shape [of two]", "", kShapes},
        {"--quiet", "", "says nothing", "-q", {}},
    };
    EXPECT_EQ(ZshCompletion(options),
              "#compdef intro\n"
              "# Tab completion of intro's options, made from its options table.\n"
              "_arguments \\\n"
              "    '--out-dir=[where to write]:directory:_files -/' \\\n"
              "    '--shape=[which shape \\[of two\\]]:value:(cube cone)' \\\n"
              "    '--quiet[says nothing]' \\\n"
              "    '-q[says nothing]'\n");
}

}  // namespace
}  // namespace tools
