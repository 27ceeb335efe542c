// Bytes from the terminal as the BIOS keys the show reads: what a terminal or a pipe sends
// for Enter and Backspace becomes the PC's own key. Text out to a file ends its lines in LF.
#include "host/console/terminal.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <cstdio>
#include <string>

#include "host/console/standard_streams.h"
#include "support/intro_process.h"
#include "support/pseudo_terminal.h"

namespace host {
namespace {

TEST(Terminal, BytesBecomeThePcsKeys) {
    const struct {
        uint8_t byte;
        uint16_t key;
    } cases[] = {
        {'y', 0x1579},   // a letter keeps its scan code
        {'\r', 0x1C0D},  // a terminal's Enter
        {'\n', 0x1C0D},  // a pipe's line end
        {0x7F, 0x0E08},  // a terminal's Backspace sends DEL
    };
    for (const auto& c : cases)
        EXPECT_EQ(Terminal::KeyForByte(c.byte), c.key) << "byte " << int{c.byte};
}

TEST(Terminal, AFileGetsLfForTheDosLineEnds) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        Terminal terminal(file);
        // CR LF split across two writes, a CR alone (the cursor back to the line's start), and
        // a last line left open.
        for (const char* text : {"Gus? (Y/n) Y\r", "\nAdr\r\n", "50%\r75%\r\n", "Irq? "})
            terminal.WriteConsole(text);
        terminal.EndLine();
    }
    std::rewind(file);
    char text[64] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text, got), "Gus? (Y/n) Y\nAdr\n50%\r75%\nIrq? \n");
}

// An ESC typed at a question, which the PC echoes, reaches the user's terminal as ^[: raw, it
// would start whatever sequence followed it, here one that turns the terminal's text red.
TEST(Terminal, AControlKeyTheShowEchoesIsShownNotObeyed) {
    testing_support::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Opened());
    const testing_support::ProgramRun run = testing_support::RunProgram(
        {"--headless", "--keys", "\x1b[31mn", "--seed", "1", "--frames", "0", "--hash"},
        [&] { terminal.BecomeTerminalOf({STDERR_FILENO}); });
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string shown = terminal.Output();
    EXPECT_NE(shown.find("Gus? (Y/n) ^["), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\x1b[31m"), std::string::npos) << shown;
}

// Started with standard input closed, the reader must see an empty input, not the wake-up
// pipe it opens (which would take fd 0, so that it waited on itself for ever).
TEST(Terminal, AClosedInputEndsAtOnceWithNoKeys) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(STDIN_FILENO);
        OpenClosedStandardStreams();
        std::atomic<int> keys{0};
        std::atomic<bool> ended{false};
        Terminal terminal(stdout);
        terminal.StartReading([&](uint16_t) { ++keys; }, [&] { ended = true; });
        for (int i = 0; i < 500 && !ended; ++i)
            usleep(10000);
        const bool ok = ended && keys == 0;
        if (ended) terminal.StopReading();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A notice of the host's own while a question waits for its answer: where stderr is the
// console's own file (2>&1, or --hash sending the console to stderr) it starts a line of its
// own; a console elsewhere is left as the PC wrote it.
TEST(Terminal, ANoticeKeepsApartFromAnOpenQuestion) {
    for (const bool shared : {true, false}) {
        std::FILE* err = std::tmpfile();
        std::FILE* console = shared ? err : std::tmpfile();
        ASSERT_NE(err, nullptr);
        ASSERT_NE(console, nullptr);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            dup2(fileno(err), STDERR_FILENO);
            Terminal terminal(shared ? stderr : console);
            terminal.WriteConsole("Gus? (Y/n) ");
            terminal.WriteNotice("intro: no sound device\n");
            terminal.WriteConsole("Y\r\n");
            terminal.WriteNotice("intro: between lines\n");
            std::fflush(nullptr);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const auto text = [](std::FILE* file) {
            std::rewind(file);
            char bytes[128] = {};
            return std::string(bytes, std::fread(bytes, 1, sizeof bytes - 1, file));
        };
        if (shared) {
            EXPECT_EQ(text(err), "Gus? (Y/n) \nintro: no sound device\nY\nintro: between lines\n");
        } else {
            EXPECT_EQ(text(console), "Gus? (Y/n) Y\n");
            EXPECT_EQ(text(err), "intro: no sound device\nintro: between lines\n");
            std::fclose(console);
        }
        std::fclose(err);
    }
}

}  // namespace
}  // namespace host
