// The program itself, started as a user starts it, for the faults that live outside the run:
// its standard streams, its exit code, what another process sees of its files.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int exit_code = -1;      // -1 when a signal ended it
    bool timed_out = false;  // killed after the time allowed
    std::string out;
    std::string err;
};

inline std::string TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("intro-test-" + std::to_string(getpid()) + "-" + name);
}

inline std::string ReadFile(const std::string& path) {
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}
// Reads the file and removes it.
inline std::string TakeFile(const std::string& path) {
    std::string bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

// In a child process: standard input empty, output and error into these files (created).
inline void CatchStandardStreams(const std::string& out_path, const std::string& err_path) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (const int fd : {in, out, err})
        if (fd > STDERR_FILENO) close(fd);
}

// Runs a copy of intro (RunProgram: the build's) with `args`: standard input empty, output and
// error caught in files. `in_child` runs after those are set and before the program starts, to
// close or replace a descriptor. `while_running` is called with the child's pid once it has
// started. A run still going after `timeout` is killed.
inline ProgramRun RunProgramFile(const std::string& program, const std::vector<std::string>& args,
                                 const std::function<void()>& in_child = {},
                                 std::chrono::seconds timeout = std::chrono::seconds(60),
                                 const std::function<void(pid_t)>& while_running = {}) {
    const std::string out_path = TempPath("out"), err_path = TempPath("err");
    std::vector<std::string> argv_strings = {program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_strings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        CatchStandardStreams(out_path, err_path);
        if (in_child) in_child();
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (while_running) while_running(child);
    ProgramRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TakeFile(out_path);
    run.err = TakeFile(err_path);
    return run;
}

inline ProgramRun RunProgram(const std::vector<std::string>& args,
                             const std::function<void()>& in_child = {},
                             std::chrono::seconds timeout = std::chrono::seconds(60),
                             const std::function<void(pid_t)>& while_running = {}) {
    return RunProgramFile(INTRO_PROGRAM, args, in_child, timeout, while_running);
}

}  // namespace testing_support
