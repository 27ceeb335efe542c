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
}

// The sections of an installed program's manual, in man-pages(7)'s order, and nothing of the
// source tree: its scripts, its build, its tests and its digests are the README's alone.
TEST(ManualPage, HoldsWhatAUserOfTheInstalledProgramNeeds) {
    const std::string page = ManualPage(host::OptionTexts(), "1.0", Readme());
    std::vector<std::string> sections;
    for (size_t at = page.find(".SH "); at != page.npos; at = page.find("\n.SH ", at + 1)) {
        const size_t start = page.find("SH ", at) + 3;
        sections.push_back(page.substr(start, page.find('\n', start) - start));
    }
    const std::vector<std::string> expected = {"NAME",  "SYNOPSIS",  "DESCRIPTION",  "OPTIONS",
                                               "KEYS",  "RECORDING", "THE WEB PAGE", "EXIT STATUS",
                                               "FILES", "EXAMPLES",  "SEE ALSO"};
    EXPECT_EQ(sections, expected);
    for (const char* source : {"scripts/", "build/", "digests/", "check\\-package", "CPack",
                               "ctest", ".I lib/", ".SS", "How fast"}) {
        const size_t at = page.find(source);
        EXPECT_EQ(at, page.npos) << source << " in: " << page.substr(at == page.npos ? 0 : at, 80);
    }
    EXPECT_NE(page.find("/usr/lib/intro/intro\\-video.so"), page.npos);
    // The README's text after the options table: headless needs its keys, files are replaced.
    EXPECT_NE(page.find("waiting for a key: give it with \\-\\-keys"), page.npos);
    EXPECT_NE(page.find("is replaced without a question"), page.npos);
    EXPECT_NE(page.find("intro \\-\\-headless \\-\\-keys y25 \\-\\-seed 1 \\-\\-stems"), page.npos);
    // No section ends in a sentence that leads into what the page leaves out.
    for (size_t at = page.find(":\n.SH"); at != page.npos; at = page.find(":\n.SH", at + 1))
        ADD_FAILURE() << "dangling: " << page.substr(page.rfind('\n', at - 1), 80);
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

// Each section the README is to give must be marked there, or the build stops.
TEST(ManualPage, AReadmeWithoutAPartItTakesIsAnError) {
    const std::string readme = Readme();
    for (const char* name :
         {"DESCRIPTION", "OPTIONS", "KEYS", "RECORDING", "EXIT STATUS", "EXAMPLES"}) {
        const std::string marker = std::string("<!-- manual: ") + name + " -->";
        std::string without = readme;
        for (size_t at = without.find(marker); at != without.npos; at = without.find(marker))
            without.replace(at, marker.size(), "<!-- manual: OTHER -->");
        try {
            ManualPage(host::OptionTexts(), "1.0", without);
            ADD_FAILURE() << "no error without " << name;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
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

TEST(Roff, APartIsWhatItsMarkersHoldWhereverTheHeadingsAre) {
    const std::string readme =
        "# intro\n<!-- manual: DESCRIPTION -->\nA show.\n<!-- /manual -->\nPictures.\n"
        "## Keys\n<!-- manual: KEYS -->\nF10 quits.\n### In the window\nF12.\n<!-- /manual -->\n"
        "## Later\n<!-- manual: DESCRIPTION -->\nIt runs on a model.\n<!-- /manual -->\n";
    EXPECT_EQ(ManualPart(readme, "DESCRIPTION"), "A show.\n\nIt runs on a model.\n\n");
    EXPECT_EQ(ManualPart(readme, "KEYS"), "F10 quits.\n### In the window\nF12.\n\n");
    EXPECT_THROW(ManualPart(readme, "EXIT STATUS"), std::runtime_error);
    // A part left open, or closed twice, is a fault of the README's markers.
    EXPECT_THROW(ManualPart("<!-- manual: KEYS -->\nF10.\n", "KEYS"), std::runtime_error);
    EXPECT_THROW(ManualPart("<!-- manual: KEYS -->\n<!-- manual: FILES -->\n", "KEYS"),
                 std::runtime_error);
    EXPECT_THROW(
        ManualPart("<!-- manual: KEYS -->\nF10.\n<!-- /manual -->\n<!-- /manual -->\n", "KEYS"),
        std::runtime_error);
}

}  // namespace
}  // namespace tools
