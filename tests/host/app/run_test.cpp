// Whole headless runs of the show, each in a child process so every run starts from
// power-on: the same seed and keys give the same frames, and the ways a run can fail end
// with their exit codes before any hang.
#include "host/app/run.h"

#include <gtest/gtest.h>

#include "support/intro_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/app/timeline.h"

namespace host {
namespace {

struct ChildRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

struct Child {
    pid_t pid = -1;
    std::string out_path;
    std::string err_path;
};

// Starts a run in a child process of its own, its output into files of its own, so that
// several can run side by side.
Child StartChild(const std::vector<std::string_view>& args) {
    static int children = 0;
    const ParsedCommandLine command = ParseCommandLine(args);
    EXPECT_EQ(command.action, ParsedCommandLine::Action::Run) << command.error;
    const std::string base =
        std::filesystem::temp_directory_path() /
        ("intro-run-test-" + std::to_string(getpid()) + "-" + std::to_string(children++) + "-");
    Child child{-1, base + "out", base + "err"};
    std::fflush(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
        // No key can come from an empty input: a wait for one must end the run.
        testing_support::CatchStandardStreams(child.out_path, child.err_path);
        const int code = Run(command.options);
        std::fflush(nullptr);
        _exit(code);
    }
    return child;
}

ChildRun WaitChild(const Child& child) {
    ChildRun run;
    int status = 0;
    waitpid(child.pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = testing_support::TakeFile(child.out_path);
    run.err = testing_support::TakeFile(child.err_path);
    return run;
}

// `while_running` is called with the child's pid and the path of its stdout as soon as it
// has started.
ChildRun RunChild(const std::vector<std::string_view>& args,
                  const std::function<void(pid_t, const std::string&)>& while_running = {}) {
    const Child child = StartChild(args);
    if (while_running) while_running(child.pid, child.out_path);
    return WaitChild(child);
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
    // Folders of this test's own that are never made.
    const std::string missing = testing_support::TempPath("missing") + "/show.wav",
                      escaped = testing_support::TempPath("missing\x1b[2J") + "/show.wav",
                      escaped_shown = "cannot write " +
                                      testing_support::TempPath("missing\\x1B[2J") +
                                      "/show.wav: No such file or directory\n";
    const struct {
        std::vector<std::string_view> args;
        int exit_code;
        const char* message;
    } cases[] = {
        // The first question waits for a key that nobody can give.
        {{"--headless", "--seed", "1"}, kExitNoKeys, "waiting for a key: give it with --keys"},
        // Found before the show starts.
        // A folder cannot be made under a file.
        {{"--headless", "--keys", "n", "--png", "/dev/null/frames"},
         kExitFailure,
         "/dev/null/frames"},
        {{"--headless", "--keys", "n", "--wav", missing}, kExitFailure, missing.c_str()},
        // A path is echoed with its control characters shown, not obeyed.
        {{"--headless", "--keys", "n", "--wav", escaped}, kExitFailure, escaped_shown.c_str()},
        // A whole show that records nothing of what was asked says why, and fails.
        {{"--headless", "--keys", "n", "--hash", "--frames", "20000-30000"},
         kExitFailure,
         "--frames starts at frame 20000, past the show's 9,608 frames (0 to 9607): no frame "
         "was recorded\n"},
        {{"--headless", "--keys", "n", "--hash", "--from", "logo-reveal", "--frames", "10-20"},
         kExitFailure,
         "--frames ends at frame 20, before logo-reveal's first frame, "},
        // A key in the logo reveal cuts the show short of the range.
        {{"--headless", "--keys", "y25 ", "--seed", "1", "--hash", "--frames", "9000-9500"},
         kExitFailure,
         "past the show's 8,970 frames (0 to 8969): no frame was recorded"},
    };
    for (const auto& c : cases) {
        const ChildRun run = RunChild(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// What a file held before the test's run, to hold it to afterwards.
std::map<std::string, std::string> Fill(const std::vector<std::string>& paths) {
    std::map<std::string, std::string> held;
    for (const std::string& path : paths) {
        held[path] = "an earlier recording in " + path;
        std::ofstream(path, std::ios::binary) << held[path];
    }
    return held;
}

void ExpectAsItWas(const std::map<std::string, std::string>& held) {
    for (const auto& [path, bytes] : held)
        EXPECT_EQ(testing_support::ReadFile(path), bytes) << path;
}

// A run that records no frame of those asked for, because the show passed the range by or a
// signal stopped it first, replaces no file and leaves none of its own: a video, a contact
// sheet and their folder of frames would be files nothing opens.
TEST(Run, ARecordingOfNoFrameLeavesEveryFileAsItWas) {
    const std::string video = testing_support::TempPath("frameless.mkv"),
                      sheet = testing_support::TempPath("frameless.png"),
                      frames = testing_support::TempPath("frameless-frames");
    const std::vector<std::string> outputs = {"--record", video,   "--contact-sheet",
                                              sheet,      "--png", frames};
    const auto held = Fill({video, sheet});
    std::vector<std::string> past = {"--headless", "--keys", "n", "--frames", "20000-30000"};
    past.insert(past.end(), outputs.begin(), outputs.end());
    testing_support::ProgramRun run = testing_support::RunProgram(past);
    EXPECT_EQ(run.exit_code, kExitFailure) << run.err;
    EXPECT_NE(run.err.find("past the show's 9,608 frames (0 to 9607): no frame was recorded"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("contact sheet"), std::string::npos) << run.err;
    ExpectAsItWas(held);
    EXPECT_FALSE(std::filesystem::exists(frames));

    std::vector<std::string> stopped = {"--headless", "--keys",   "y25",      "--seed",
                                        "1",          "--frames", "9500-9600"};
    stopped.insert(stopped.end(), outputs.begin(), outputs.end());
    const std::string out = testing_support::TempPath("out");
    run = testing_support::RunProgram(stopped, {}, std::chrono::seconds(60), [&](pid_t child) {
        // The first question shows that the show runs, with the handlers in place, thousands
        // of frames before the range.
        while (testing_support::ReadFile(out).find("Gus?") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(child, SIGTERM);
    });
    EXPECT_EQ(run.exit_code, kExitSignalBase + SIGTERM) << run.err;
    EXPECT_NE(run.err.find(": no frame was recorded"), std::string::npos) << run.err;
    ExpectAsItWas(held);
    EXPECT_FALSE(std::filesystem::exists(frames));
    for (const std::string& path : {video, sheet})
        std::filesystem::remove(path);
}

// A stop that comes before the show's first frame, here one already waiting when the program
// starts (blocked, as a launcher may leave it, and raised), is answered by the run, and every
// output's file is as it was: none has been emptied for a recording that never began, and what
// the run made for them (the stems' other voices) is gone again.
TEST(Run, AStopBeforeTheFirstFrameLeavesEveryFileAsItWas) {
    const std::string base = testing_support::TempPath("early-stop");
    const std::string stems = base + "-stems", frames = base + "-frames";
    std::filesystem::create_directories(stems);
    std::filesystem::create_directories(frames);
    const auto held =
        Fill({base + ".wav", base + ".mkv", base + ".png", base + ".csv", stems + "/voice-0.wav",
              stems + "/mix.wav", frames + "/frame-000000.png"});
    const testing_support::ProgramRun run = testing_support::RunProgram(
        {"--headless", "--keys", "n", "--seed", "1", "--wav", base + ".wav", "--record",
         base + ".mkv", "--contact-sheet", base + ".png", "--positions", base + ".csv", "--stems",
         stems, "--png", frames},
        [] {
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigprocmask(SIG_BLOCK, &term, nullptr);
            raise(SIGTERM);
        });
    EXPECT_EQ(run.exit_code, kExitSignalBase + SIGTERM) << run.err;
    EXPECT_NE(run.err.find("stopped before frame 0: no frame was recorded"), std::string::npos)
        << run.err;
    ExpectAsItWas(held);
    for (const std::string& folder : {stems, frames}) {
        const auto files = std::distance(std::filesystem::directory_iterator(folder), {});
        EXPECT_EQ(files, folder == stems ? 2 : 1) << folder;
    }
    for (const auto& [path, bytes] : held)
        std::filesystem::remove(path);
    std::filesystem::remove(stems);
    std::filesystem::remove(frames);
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

// A stop signal once the show has ended, while a contact sheet of 500 frames is laid out and
// written (seconds of work): the sheet is finished whole, and the exit code tells of the stop.
// The show's thread is gone once the show has ended, so the process is down to its main thread.
TEST(Run, AStopWhileTheFilesAreFinishedIsAnsweredByItsExitCode) {
    const std::string sheet = testing_support::TempPath("late-stop.png");
    bool signalled_late = false;
    const testing_support::ProgramRun run = testing_support::RunProgram(
        {"--headless", "--keys", "n", "--seed", "1", "--contact-sheet", sheet,
         "--contact-sheet-frames", "500"},
        {}, std::chrono::seconds(120), [&](pid_t child) {
            const std::string proc = "/proc/" + std::to_string(child);
            // The processor time the run has had, in clock ticks: a thread that comes and goes
            // while the program starts has none to speak of, the whole show has tenths of a
            // second, whatever the machine's load.
            auto ticks = [&] {
                const std::string stat = testing_support::ReadFile(proc + "/stat");
                const size_t end = stat.rfind(')');
                if (end == std::string::npos) return 0L;
                std::istringstream fields(stat.substr(end + 2));
                std::string field;
                long utime = 0, stime = 0;
                for (int i = 3; i <= 13 && fields >> field; ++i) {
                }
                fields >> utime >> stime;
                return utime + stime;
            };
            const long show_ticks = sysconf(_SC_CLK_TCK) / 10;
            for (bool started = false;;) {
                const std::string now = testing_support::ReadFile(proc + "/status");
                if (now.empty()) return;  // ended before it was seen with one thread
                const bool one = now.find("\nThreads:\t1\n") != std::string::npos;
                if (!one) started = true;
                if (started && one && ticks() >= show_ticks) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            signalled_late = kill(child, SIGTERM) == 0;
        });
    ASSERT_TRUE(signalled_late) << "the run ended before its files were being finished";
    EXPECT_EQ(run.exit_code, kExitSignalBase + SIGTERM) << run.err;
    const std::string written = testing_support::TakeFile(sheet);
    ASSERT_GE(written.size(), 4u) << "no contact sheet";
    EXPECT_EQ(written.substr(1, 3), "PNG");
}

// --from runs the machine unseen up to the effect's first frame: the frames from there are
// the whole show's, with the same numbers, and the WAV is the end of the whole show's WAV
// byte for byte (its resampler has heard the skipped sound without recording it).
TEST(Run, FromAnEffectGivesTheWholeShowsFramesAndSoundFromThere) {
    auto wav = [](std::string_view name) {
        return std::filesystem::temp_directory_path() /
               ("intro-run-from-" + std::to_string(getpid()) + "-" + std::string(name));
    };
    std::vector<std::string> wavs;  // for the whole show, then one for each effect
    wavs.push_back(wav("whole"));
    for (const std::string_view name : kEffectNames)
        wavs.push_back(wav(name));
    // All side by side: each is a whole run of the show.
    std::vector<Child> children;
    children.push_back(StartChild(
        {"--headless", "--keys", "y25", "--seed", "1", "--hash", "--timeline", "--wav", wavs[0]}));
    for (size_t i = 0; i < std::size(kEffectNames); ++i) {
        children.push_back(StartChild({"--headless", "--keys", "y25", "--seed", "1", "--hash",
                                       "--from", kEffectNames[i], "--wav", wavs[i + 1]}));
    }
    std::vector<ChildRun> runs;
    for (const Child& child : children)
        runs.push_back(WaitChild(child));

    const ChildRun& whole = runs[0];
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    const std::string whole_sound = testing_support::TakeFile(wavs[0]).substr(44);

    // The hash lines, then the timeline's: name, first frame, last frame.
    std::string hashes;
    std::map<uint64_t, size_t> line_at;  // frame number -> where its line begins in `hashes`
    std::map<std::string, uint64_t> first_frame;
    std::vector<std::string> marks;
    std::istringstream lines(whole.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, std::regex("([0-9]+) (graphics|text) .*"))) {
            line_at[std::stoull(match[1])] = hashes.size();
            hashes += line + "\n";
        } else if (std::regex_match(line, match, std::regex("([a-z-]+) +([0-9]+) +([0-9]+)"))) {
            marks.push_back(match[1]);
            first_frame[match[1]] = std::stoull(match[2]);
        }
    }
    const std::vector<std::string> expected_marks(std::begin(kEffectNames), std::end(kEffectNames));
    ASSERT_EQ(marks, expected_marks) << "--timeline and --list-effects disagree";

    for (size_t i = 0; i < std::size(kEffectNames); ++i) {
        const std::string_view name = kEffectNames[i];
        const ChildRun& from = runs[i + 1];
        ASSERT_EQ(from.exit_code, 0) << name << from.err;
        const size_t begin = line_at.at(first_frame.at(std::string(name)));
        EXPECT_TRUE(from.out == hashes.substr(begin))
            << name << ": the first line is " << from.out.substr(0, from.out.find('\n'))
            << ", the whole show's " << hashes.substr(begin, hashes.find('\n', begin) - begin);
        const std::string sound = testing_support::TakeFile(wavs[i + 1]).substr(44);
        ASSERT_GT(sound.size(), 48000u * 4u) << name;  // more than a second
        ASSERT_LT(sound.size(), whole_sound.size()) << name;
        EXPECT_TRUE(whole_sound.ends_with(sound)) << name << ": the sound differs";
    }
}

// --stems and --positions as a user runs them, from an effect on: the mix is --wav's file, the
// voices are the card's own, and every frame says where the song is; a PC without a card gives
// silent stems and empty song columns.
TEST(Run, StemsAndPositionsTellTheMusicApart) {
    namespace fs = std::filesystem;
    auto path = [](const std::string& name) {
        return fs::temp_directory_path() /
               ("intro-run-stems-" + std::to_string(getpid()) + "-" + name);
    };
    const fs::path card = path("card"), none = path("none");
    fs::create_directories(card);
    fs::create_directories(none);
    const Child with_card =
        StartChild({"--headless", "--keys", "y25", "--seed", "1", "--from", "spinning-object",
                    "--wav", (card / "show.wav").string(), "--stems", card.string(), "--positions",
                    (card / "positions.csv").string()});
    const Child without = StartChild({"--headless", "--no-gus-card", "--keys", "y25", "--seed", "1",
                                      "--from", "spinning-object", "--stems", none.string(),
                                      "--positions", (none / "positions.csv").string()});
    const ChildRun card_run = WaitChild(with_card);
    const ChildRun none_run = WaitChild(without);
    ASSERT_EQ(card_run.exit_code, 0) << card_run.err;
    ASSERT_EQ(none_run.exit_code, 0) << none_run.err;

    auto samples = [](const fs::path& file) { return testing_support::ReadFile(file).substr(44); };
    const std::string mix = samples(card / "mix.wav");
    EXPECT_TRUE(mix == samples(card / "show.wav"));
    EXPECT_GT(mix.size(), 48000u * 4u);
    for (const fs::path& dir : {card, none}) {
        for (int v = 0; v < 6; ++v) {
            const std::string voice = samples(dir / ("voice-" + std::to_string(v) + ".wav"));
            EXPECT_EQ(voice.size(), samples(dir / "mix.wav").size()) << dir << v;
            // The last choruses play on all six channels.
            EXPECT_EQ(voice.find_first_not_of('\0') == std::string::npos, dir == none) << dir << v;
        }
    }

    const std::regex columns("([0-9]+),[0-9]+\\.[0-9]{6},([a-z-]*),([0-9,]*)");
    const std::regex place("[0-9]+(,[0-9]+){3}");
    for (const fs::path& dir : {card, none}) {
        std::istringstream lines(testing_support::ReadFile(dir / "positions.csv"));
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, "frame,time,effect,order,pattern,row,tick");
        int frames = 0;
        while (std::getline(lines, line)) {
            ++frames;
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, columns)) << line;
            if (frames == 1) {
                EXPECT_EQ(m[2], "spinning-object") << line;
            }
            const std::string song = m[3];
            if (dir == card) {
                EXPECT_TRUE(std::regex_match(song, place)) << line;
            } else {
                EXPECT_EQ(song, ",,,") << line;
            }
        }
        EXPECT_GT(frames, 2000) << dir;
    }
    fs::remove_all(card);
    fs::remove_all(none);
}

}  // namespace
}  // namespace host
