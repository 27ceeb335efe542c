// The window's display going away under a run: the X server killed, or the window destroyed
// by another client. Either ends the run as a failure of ours: the WAV whole, a sentence,
// exit 1. Needs Xvfb; skipped without it.
#include "host/window/x11_errors.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/intro_process.h"
#include "support/pseudo_terminal.h"
#include "support/x_server.h"

namespace {

using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempPath;
using testing_support::Xvfb;

uint32_t DataSize(const std::string& wav) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(wav[i])); };
    return byte(40) | byte(41) << 8 | byte(42) << 16 | byte(43) << 24;
}

// Finds the top-level window named "intro" and, if `destroy`, destroys it, as a window
// manager's kill or xdotool would.
bool TheWindow(const std::string& display_name, bool destroy) {
    ::Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::string(name) == "intro") {
                if (destroy) XDestroyWindow(display, children[i]);
                found = true;
            }
            XFree(name);
        }
    }
    if (children) XFree(children);
    XCloseDisplay(display);
    return found;
}

// Waits until the window is up and the run has a second of sound in its file, so the show is
// on. The limit only ends a wait for what never comes: a loaded machine is slow.
void WaitForWindowAndSound(const std::string& display, const std::string& wav) {
    for (int i = 0; i < 3000; ++i) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(wav, ec);
        if (!ec && size > 44 + 48000 * 4 && TheWindow(display, false)) return;
        usleep(20000);
    }
}

TEST(X11Errors, ALostDisplayEndsTheRunAsAFailureWithItsFilesWhole) {
    if (std::system("command -v Xvfb > /dev/null") != 0) GTEST_SKIP() << "no Xvfb";
    struct Case {
        const char* what;
        const char* sentence;
    } cases[] = {
        {"server killed", "intro: the connection to the display was lost\n"},
        {"window destroyed", "intro: the window was destroyed by another program\n"},
    };
    for (const Case& c : cases) {
        Xvfb server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        const std::string wav = TempPath("display-lost.wav");
        // Started from a terminal, which the run puts in raw mode and must give back as it was.
        testing_support::PseudoTerminal terminal;
        ASSERT_TRUE(terminal.Opened());
        bool acted = false;
        const ProgramRun run = RunProgram(
            {"--keys", "y25", "--wav", wav},
            [&] {
                terminal.BecomeTerminalOf({STDIN_FILENO});
                setenv("DISPLAY", server.Display().c_str(), 1);
                setenv("SDL_AUDIODRIVER", "dummy", 1);
            },
            std::chrono::seconds(300),
            [&](pid_t) {
                WaitForWindowAndSound(server.Display(), wav);
                if (std::string(c.what) == "server killed") {
                    server.Kill();
                    acted = true;
                } else {
                    acted = TheWindow(server.Display(), true);
                }
            });
        const std::string bytes = ReadFile(wav);
        std::filesystem::remove(wav);
        ASSERT_TRUE(acted) << c.what;
        EXPECT_FALSE(run.timed_out) << c.what;
        EXPECT_EQ(run.exit_code, 1) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.sentence), std::string::npos) << c.what << ": " << run.err;
        ASSERT_GT(bytes.size(), 44u) << c.what;
        EXPECT_EQ(DataSize(bytes), bytes.size() - 44) << c.what;
        const tcflag_t kept = ECHO | ICANON;
        EXPECT_EQ(terminal.Settings().c_lflag & kept, terminal.Initial().c_lflag & kept)
            << c.what << ": the terminal was left without echo or line editing";
    }
}

}  // namespace
