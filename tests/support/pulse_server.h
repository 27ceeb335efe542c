// A PulseAudio server of our own with one null sink, for the tests that play through a real
// sound server: started by the test in a runtime folder of its own, stopped after. Its sink
// plays to nowhere at the wall clock's pace, and its monitor can be recorded.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace testing_support {

class PulseServer {
  public:
    PulseServer() {
        runtime_ = std::filesystem::temp_directory_path() /
                   ("intro-test-pulse-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        socket_ = runtime_ + "/native";
        pid_ = fork();
        if (pid_ == 0) {
            Environment();
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string protocol =
                "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
            // -n: none of the desktop's modules; a server as root says it should not be, and
            // starts all the same.
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--use-pid-file=no", "-L", protocol.c_str(), "-L",
                   "module-null-sink sink_name=intro_test rate=48000", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The limit only ends a wait for a server that never comes; a loaded machine is slow.
        for (int i = 0; i < 1500 && !ready_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ready_ =
                std::system(
                    ("PULSE_SERVER=" + Server() + " pactl info > /dev/null 2>&1").c_str()) == 0;
        }
        // A desktop's sound server runs ahead of the programs it serves: its sink thread in
        // real time, its main thread (which takes in each client's sound) at nice -11, and the
        // programs at 0. The tests play the program at -10, ahead of a busy machine's other
        // work, which would leave the server's main thread barely ahead of a show running flat
        // out (as a skip runs it) and late now and then to pass a refill on. Only root may
        // ask; elsewhere the program plays at 0 too.
        if (ready_) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(pid_), -20);
    }
    ~PulseServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(runtime_, ec);
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool Ready() const { return ready_; }
    // For PULSE_SERVER.
    std::string Server() const { return "unix:" + socket_; }
    // The sink's monitor, for parec --device.
    static const char* Monitor() { return "intro_test.monitor"; }

    // Records what the sink plays, from its monitor, to `path` (16-bit stereo at 48 kHz, raw)
    // until the returned recorder is stopped or goes.
    class Recording {
      public:
        Recording(const PulseServer& server, const std::string& path) {
            pid_ = fork();
            if (pid_ == 0) {
                setenv("PULSE_SERVER", server.Server().c_str(), 1);
                const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(out, STDOUT_FILENO);
                execlp("parec", "parec", "--device", Monitor(), "--format=s16le", "--rate=48000",
                       "--channels=2", "--raw", static_cast<char*>(nullptr));
                _exit(127);
            }
        }
        ~Recording() { Stop(); }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        void Stop() {
            if (pid_ <= 0) return;
            // parec writes out what it holds when interrupted.
            kill(pid_, SIGINT);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }

      private:
        pid_t pid_ = -1;
    };

  private:
    // The server keeps its state under HOME and XDG_RUNTIME_DIR: both ours alone.
    void Environment() const {
        setenv("HOME", runtime_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", runtime_.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    std::string runtime_;
    std::string socket_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace testing_support
