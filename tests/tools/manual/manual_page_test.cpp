// The manual page: every option of --help in it, from the same table, and the README's
// Markdown turned into man(7) that groff reads without a warning.
#include "manual/manual_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "manual/roff.h"
#include "support/intro_process.h"

namespace tools {
namespace {

std::string Readme() {
    return testing_support::ReadFile(INTRO_SOURCE_DIR "/README.md");
}

// Every option and alias as --help spells it ("--scale", "-h").
std::vector<std::string> HelpOptions() {
    std::vector<std::string> names;
    const std::string help = host::UsageText();
    const std::regex option("\n  (--[a-z-]+)[^,\n]*(, (-[a-z]))?");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
        if ((*it)[3].matched) names.push_back((*it)[3]);
    }
    return names;
}

TEST(ManualPage, ListsEveryOptionOfHelpWithTheVersion) {
    const std::vector<host::OptionText> options = host::OptionTexts();
    const std::string page = ManualPage(options, "9.8.7", Readme());
    const std::vector<std::string> names = HelpOptions();
    ASSERT_EQ(names.size(), options.size() + 1) << "--help's options, and -h";
    for (const std::string& name : names)
        EXPECT_NE(page.find("\\fB" + RoffText(name) + "\\fR"), std::string::npos) << name;
    EXPECT_TRUE(page.starts_with(".TH INTRO 1 \"\" \"intro 9.8.7\"")) << page.substr(0, 80);
    for (const char* section : {"\n.SH OPTIONS\n", "\n.SH KEYS\n", "\n.SH RECORDING\n",
                                "\n.SH VERIFYING THE SHOW\n", "\n.SH EXIT STATUS\n"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    // The section stops where the README says the project's own figures begin.
    EXPECT_EQ(page.find("How fast"), std::string::npos);
}

TEST(ManualPage, GroffReadsItWithoutAWarning) {
    if (std::system("command -v groff > /dev/null 2>&1") != 0) GTEST_SKIP() << "no groff";
    const std::string path = testing_support::TempPath("intro.1");
    std::ofstream(path) << ManualPage(host::OptionTexts(), "1.0", Readme());
    const std::string command = "groff -man -Tutf8 -ww -z " + path + " 2>&1";
    std::string warnings;
    FILE* groff = popen(command.c_str(), "r");
    ASSERT_NE(groff, nullptr);
    for (int c; (c = std::fgetc(groff)) != EOF;)
        warnings += static_cast<char>(c);
    EXPECT_EQ(pclose(groff), 0);
    EXPECT_EQ(warnings, "");
    std::remove(path.c_str());
}

TEST(ManualPage, AReadmeWithoutASectionItTakesIsAnError) {
    EXPECT_THROW(ManualPage(host::OptionTexts(), "1.0", "# intro\n\nA show.\n"),
                 std::runtime_error);
}

TEST(Roff, TextIsEscapedAsRoffReadsIt) {
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {"(\\r is Enter)", "(\\er is Enter)"},        // a backslash prints as itself
        {"--keys n, -h", "\\-\\-keys n, \\-h"},       // options' dashes are minus signs
        {"16-bit and A-B", "16-bit and A-B"},         // a hyphen inside a word stays one
        {".mkv is lossless", "\\&.mkv is lossless"},  // not the request "mkv"
        {"'quoted", "\\&'quoted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoffText(c.text), c.roff) << c.text;
}

TEST(Roff, MarkdownBecomesTheManMacros) {
    const struct {
        const char* markdown;
        const char* roff;
    } cases[] = {
        {"One line\nand the next.\n", ".PP\nOne line and the next.\n"},
        // The first row names the columns; an empty cell adds nothing.
        {"| key | what | note |\n|---|---|---|\n| `F10` | quit | |\n| F9 | pause | ends |\n",
         ".TP\n\\fBF10\\fR\nquit\n.TP\nF9\npause; ends\n"},
        {"- first\n  more\n- second\n", ".IP \\(bu 2\nfirst more\n.IP \\(bu 2\nsecond\n"},
        // The build's program is the installed one, intro.
        {"    build/release/intro --verify\n", ".PP\n.RS 4\n.nf\nintro \\-\\-verify\n.fi\n.RE\n"},
        {"See `build/release/intro --hash` and [the maze](docs/maze.png).\n",
         ".PP\nSee \\fBintro \\-\\-hash\\fR and the maze.\n"},
        {"![A picture](docs/screens/maze_walk.png)\n", ""},
        {"### In the window\n", ".SS In the window\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoffFromMarkdown(c.markdown), c.roff) << c.markdown;
}

TEST(Roff, ASectionRunsToTheNextHeadingOrComment) {
    const std::string readme =
        "# intro\nTop.\n## Keys\nF10 quits.\n### In the window\nF12.\n"
        "## Exit codes\n0 fine.\n<!-- the rest is the project's -->\nFigures.\n";
    EXPECT_EQ(MarkdownSection(readme, "# intro").substr(0, 5), "Top.\n");
    EXPECT_EQ(MarkdownSection(readme, "## Keys"), "F10 quits.\n### In the window\nF12.\n");
    EXPECT_EQ(MarkdownSection(readme, "## Exit codes"), "0 fine.\n");
    EXPECT_THROW(MarkdownSection(readme, "## Options"), std::runtime_error);
}

}  // namespace
}  // namespace tools
