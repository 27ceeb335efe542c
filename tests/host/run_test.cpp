// Whole headless runs of the show, each in a child process so every run starts from
// power-on: the same seed and keys give the same frames, and the ways a run can fail end
// with their exit codes before any hang.
#include "host/run.h"

#include <gtest/gtest.h>

#include "support/intro_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

struct ChildRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// `while_running` is called with the child's pid and the path of its stdout as soon as it
// has started.
ChildRun RunChild(const std::vector<std::string_view>& args,
                  const std::function<void(pid_t, const std::string&)>& while_running = {}) {
    const ParsedCommandLine command = ParseCommandLine(args);
    EXPECT_EQ(command.action, ParsedCommandLine::Action::Run) << command.error;
    const std::string base = std::filesystem::temp_directory_path() /
                             ("intro-run-test-" + std::to_string(getpid()) + "-");
    const std::string out_path = base + "out", err_path = base + "err";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // No key can come from an empty input: a wait for one must end the run.
        testing_support::CatchStandardStreams(out_path, err_path);
        const int code = Run(command.options);
        std::fflush(nullptr);
        _exit(code);
    }
    if (while_running) while_running(child, out_path);
    ChildRun run;
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = testing_support::TakeFile(out_path);
    run.err = testing_support::TakeFile(err_path);
    return run;
}

TEST(Run, SameSeedAndKeysGiveTheSameFramesAndSound) {
    const std::string wav[2] = {
        std::filesystem::temp_directory_path() / ("intro-run-a-" + std::to_string(getpid())),
        std::filesystem::temp_directory_path() / ("intro-run-b-" + std::to_string(getpid()))};
    auto args = [&](int run) {
        return std::vector<std::string_view>{"--headless", "--keys", "y25",   "--seed",
                                             "4660",       "--hash", "--wav", wav[run]};
    };
    const ChildRun first = RunChild(args(0));
    const ChildRun second = RunChild(args(1));
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(second.exit_code, 0) << second.err;

    // Only digest lines on stdout (the console text goes to stderr with --hash), one for
    // every frame from power-on.
    std::istringstream lines(first.out);
    std::string line;
    uint64_t expected = 0;
    const std::regex format("([0-9]+) (graphics|text) [0-9a-f]{16}");
    while (std::getline(lines, line)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, format)) << line;
        ASSERT_EQ(std::stoull(match[1]), expected++);
    }
    EXPECT_GT(expected, 1000u);
    EXPECT_EQ(first.out, second.out);

    auto bytes = [](const std::string& path) {
        std::stringstream data;
        data << std::ifstream(path, std::ios::binary).rdbuf();
        std::filesystem::remove(path);
        return data.str();
    };
    const std::string sound = bytes(wav[0]);
    EXPECT_GT(sound.size(), 44u + 48000u * 4u);  // more than a second of 48 kHz stereo
    EXPECT_TRUE(sound == bytes(wav[1])) << "the two runs' WAV files differ";
    EXPECT_NE(first.err.find("Gus? (Y/n) Y"), std::string::npos) << first.err;
}

TEST(Run, FailuresEndWithTheirExitCodes) {
    const struct {
        std::vector<std::string_view> args;
        int exit_code;
        const char* message;
    } cases[] = {
        // The first question waits for a key that nobody can give.
        {{"--headless", "--seed", "1"}, kExitNoKeys, "waiting for a key: give it with --keys"},
        // Found before the show starts.
        {{"--headless", "--keys", "n", "--png", "/nonexistent/frames"},
         kExitFailure,
         "/nonexistent/frames"},
        {{"--headless", "--keys", "n", "--wav", "/nonexistent/show.wav"},
         kExitFailure,
         "/nonexistent/show.wav"},
    };
    for (const auto& c : cases) {
        const ChildRun run = RunChild(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(Run, StopSignalsEndTheRunWithTheirExitCodes) {
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
        const ChildRun run = RunChild(
            {"--headless", "--keys", "y25", "--seed", "1"}, [signal](pid_t child, auto& out) {
                // The first question shows that the show runs, with the handlers in place.
                for (int i = 0; i < 1000; ++i) {
                    std::stringstream text;
                    text << std::ifstream(out).rdbuf();
                    if (text.str().find("Gus?") != std::string::npos) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                kill(child, signal);
            });
        EXPECT_EQ(run.exit_code, kExitSignalBase + signal) << "signal " << signal << run.err;
    }
}

}  // namespace
}  // namespace host
