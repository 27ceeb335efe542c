// A display that does not do its part: a window manager that never shows the window, and a
// server that stops answering (grabbed by another client). Neither may keep a run from going
// on, nor from ending by a stop signal with its files whole and the signal's exit code. Needs
// Xvfb; skipped without it.
#include "host/window/window_manager.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "support/intro_process.h"
#include "support/pseudo_terminal.h"
#include "support/x_server.h"

namespace {

using testing_support::HaveProgram;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempPath;
using testing_support::Xvfb;

size_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<size_t>(size);
}

// The header's count of sample bytes is what the file holds after it: the WAV was finished.
bool WavWhole(const std::string& path) {
    const std::string wav = ReadFile(path);
    if (wav.size() < 44) return false;
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(wav[i])); };
    return (byte(40) | byte(41) << 8 | byte(42) << 16 | byte(43) << 24) == wav.size() - 44;
}

// The limit only ends a wait for what never comes: a loaded machine is slow, never this slow.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 3000; ++i) {
        if (done()) return true;
        usleep(20000);
    }
    return false;
}

// The run's window, mapped or not, as a top-level window named "intro". A window listed can be
// gone when its name is asked for (SDL makes one and destroys it while it chooses how to draw):
// an error then only means that one is not it.
bool HasWindow(const std::string& display_name) {
    ::Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    const XErrorHandler previous = XSetErrorHandler(testing_support::IgnoreXError);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            found = std::string(name) == "intro";
            XFree(name);
        }
    }
    if (children) XFree(children);
    // Every reply in before the handler goes back.
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return found;
}

std::function<void()> SilentWindowOn(const std::string& display) {
    return [display] {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    };
}

constexpr char kNotShown[] =
    "intro: the window manager did not show the window within 5 s; the show goes on, and the "
    "window appears when the manager maps it\n";

// SDL's own wait for the window to be mapped never ended here, and the run with it.
TEST(WindowManager, AWindowItNeverShowsIsSaidAndTheRunGoesOnUntilStopped) {
    if (!HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
    Xvfb server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testing_support::IdleWindowManager manager(server.Display());
    ASSERT_TRUE(manager.Ready());
    const std::string wav = TempPath("unshown.wav"), err = TempPath("err");
    size_t heard_when_said = 0;
    const auto run =
        RunProgram({"--keys", "y25", "--seed", "1", "--wav", wav}, SilentWindowOn(server.Display()),
                   std::chrono::seconds(180), [&](pid_t pid) {
                       WaitFor([&] { return ReadFile(err).find(kNotShown) != std::string::npos; });
                       heard_when_said = FileSize(wav);
                       // A second more of the show after the sentence.
                       WaitFor([&] { return FileSize(wav) > heard_when_said + 48000 * 4; });
                       kill(pid, SIGTERM);
                   });
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
    // Said once, and first: the last lines, on what was written, follow it.
    EXPECT_TRUE(run.err.starts_with(kNotShown)) << run.err;
    EXPECT_EQ(run.err.find(kNotShown, 1), std::string::npos) << run.err;
    EXPECT_GT(FileSize(wav), heard_when_said + 48000 * 4);
    EXPECT_TRUE(WavWhole(wav));
    std::filesystem::remove(wav);
}

// With the server grabbed, every request of the run's that waits for a reply waits for good:
// the main loop, in one, cannot see the signal, and the display watch ends the run instead.
// With a display that answers, the main loop ends it, and the watch keeps out.
TEST(WindowManager, AStopSignalEndsAWindowRunWhetherItsDisplayAnswersOrNot) {
    if (!HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
    const struct {
        int signal;
        bool grabbed;
    } cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGTERM, false}};
    for (const auto [signal, grabbed] : cases) {
        SCOPED_TRACE(std::string(strsignal(signal)) + (grabbed ? ", server grabbed" : ""));
        Xvfb server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        ::Display* grabber = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(grabber, nullptr);
        const std::string wav = TempPath("grabbed.wav");
        // Started from a terminal, which the run puts in raw mode and must give back as it was.
        testing_support::PseudoTerminal terminal;
        ASSERT_TRUE(terminal.Opened());
        const auto in_terminal = [&] {
            terminal.BecomeTerminalOf({STDIN_FILENO});
            SilentWindowOn(server.Display())();
        };
        const auto run =
            RunProgram({"--keys", "y25", "--seed", "1", "--wav", wav}, in_terminal,
                       std::chrono::seconds(180), [&](pid_t pid) {
                           WaitFor([&] {
                               return HasWindow(server.Display()) && FileSize(wav) > 44 + 48000 * 4;
                           });
                           if (grabbed) {
                               XGrabServer(grabber);
                               XSync(grabber, False);
                           }
                           // The show goes on without the display: half a second more of it.
                           const size_t grabbed_at = FileSize(wav);
                           WaitFor([&] { return FileSize(wav) > grabbed_at + 48000 * 2; });
                           kill(pid, signal);
                       });
        XCloseDisplay(grabber);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 128 + signal) << run.err;
        EXPECT_EQ(run.err.find("intro: the display does not answer; ending the run\n") !=
                      std::string::npos,
                  grabbed)
            << run.err;
        EXPECT_TRUE(WavWhole(wav));
        const tcflag_t kept = ECHO | ICANON;
        EXPECT_EQ(terminal.Settings().c_lflag & kept, terminal.Initial().c_lflag & kept)
            << "the terminal was left without echo or line editing";
        std::filesystem::remove(wav);
    }
}

}  // namespace
