// A line written over another: the terminal's erase where TERM has one, spaces where it has
// not, and never an escape a dumb terminal would print.
#include "host/console/line_overwrite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/intro_process.h"
#include "support/pseudo_terminal.h"

namespace host {
namespace {

class TermVariable {
  public:
    explicit TermVariable(const char* value) {
        if (const char* old = std::getenv("TERM")) saved_ = old;
        if (value)
            setenv("TERM", value, 1);
        else
            unsetenv("TERM");
    }
    ~TermVariable() {
        if (saved_)
            setenv("TERM", saved_->c_str(), 1);
        else
            unsetenv("TERM");
    }

  private:
    std::optional<std::string> saved_;
};

TEST(LineOverwrite, ErasesWithTheEscapeOrCoversWithSpaces) {
    const struct {
        const char* term;
        std::string_view text;
        size_t old_width;
        std::string bytes;
    } cases[] = {
        {"xterm-256color", "[##..] 50 %", 30, "\r[##..] 50 %\033[K"},
        {"linux", "", 12, "\r\033[K"},
        // The rest of the old line covered; a cleared line leaves the cursor at its start.
        {"dumb", "[##..] 50 %", 14, "\r[##..] 50 %   "},
        {"dumb", "", 4, "\r    \r"},
        {nullptr, "abc", 2, "\rabc"},  // a longer line covers the old one by itself
        {"", "", 0, "\r"},
    };
    for (const auto& c : cases) {
        const TermVariable term(c.term);
        EXPECT_EQ(OverwriteLine(c.text, c.old_width), c.bytes) << (c.term ? c.term : "no TERM");
    }
}

// A headless run whose stderr is a terminal of TERM=dumb draws its progress line with
// carriage returns and spaces only.
TEST(LineOverwrite, TheProgressLineOnADumbTerminalWritesNoEscape) {
    testing_support::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Opened());
    const testing_support::ProgramRun run =
        testing_support::RunProgram({"--headless", "--keys", "n", "--seed", "1"}, [&] {
            terminal.BecomeTerminalOf({STDERR_FILENO});
            setenv("TERM", "dumb", 1);
        });
    EXPECT_EQ(run.exit_code, 0);
    const std::string shown = terminal.Output();
    EXPECT_NE(shown.find("\r[#"), std::string::npos) << "no progress line was drawn";
    EXPECT_EQ(shown.find('\033'), std::string::npos);
}

}  // namespace
}  // namespace host
