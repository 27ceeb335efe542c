// The program started with standard descriptors closed, as `intro <&-` or `>&-` leaves them:
// no file it opens may take their numbers.
#include "host/console/standard_streams.h"

#include <gtest/gtest.h>

#include "support/intro_process.h"

namespace {

using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempPath;

TEST(StandardStreams, ClosedInputMeansNoKeys) {
    const ProgramRun run = RunProgram(
        {"--headless"}, [] { close(STDIN_FILENO); }, std::chrono::seconds(30));
    ASSERT_FALSE(run.timed_out) << "the first question waited for ever";
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("waiting for a key: give it with --keys"), std::string::npos) << run.err;
}

TEST(StandardStreams, ClosedOutputsDoNotBecomeTheRecording) {
    const std::string wav = TempPath("closed-outputs.wav");
    const ProgramRun run = RunProgram({"--headless", "--keys", "n", "--hash", "--wav", wav}, [] {
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
    });
    const std::string bytes = ReadFile(wav);
    std::filesystem::remove(wav);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_GE(bytes.size(), 44u);
    // No console text or hash line in the file, and its header counts what is there.
    EXPECT_EQ(bytes.find("Gus?"), std::string::npos);
    EXPECT_EQ(bytes.find("graphics"), std::string::npos);
    const auto byte = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i]));
    };
    const uint32_t data = byte(40) | byte(41) << 8 | byte(42) << 16 | byte(43) << 24;
    EXPECT_EQ(data, bytes.size() - 44);
}

// --positions - streams its CSV as --wav - streams its sound: on standard output, with the
// console text and the timeline on stderr, and no file named "-".
TEST(StandardStreams, PositionsOfMinusGoToStandardOutput) {
    const std::string dir = TempPath("positions-stdout");
    std::filesystem::create_directories(dir);
    const ProgramRun run = RunProgram({"--headless", "--keys", "y25", "--seed", "1", "--from",
                                       "closing-screens", "--positions", "-", "--timeline"},
                                      [&] {
                                          if (chdir(dir.c_str()) != 0) _exit(126);
                                      });
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "a file named - was made";
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(run.out.starts_with("frame,time,effect,order,pattern,row,tick\n")) << run.out;
    EXPECT_NE(run.out.find(",closing-screens,"), std::string::npos);
    EXPECT_EQ(run.out.find("Gus?"), std::string::npos);
    EXPECT_EQ(run.out.find("closing-screens "), std::string::npos) << "the timeline is in the CSV";
    EXPECT_NE(run.err.find("Gus?"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("closing-screens "), std::string::npos) << run.err;
}

// Standard output by any of its names, or a link to one, takes the WAV as "-" does: the file
// that standard output is holds the WAV alone, whole, with the console's text on stderr.
TEST(StandardStreams, StandardOutputByAnotherNameTakesTheWavAsMinusDoes) {
    const std::string link = TempPath("stdout-link.wav");
    std::filesystem::create_symlink("/dev/stdout", link);
    for (const std::string& name : {std::string("/dev/stdout"), std::string("/dev/fd/1"),
                                    std::string("/proc/self/fd/1"), link}) {
        const ProgramRun run = RunProgram({"--headless", "--keys", "n", "--seed", "1", "--from",
                                           "closing-screens", "--wav", name});
        EXPECT_EQ(run.exit_code, 0) << name << ": " << run.err;
        ASSERT_GT(run.out.size(), 44u) << name;
        EXPECT_TRUE(run.out.starts_with("RIFF")) << name;
        EXPECT_EQ(run.out.find("Gus?"), std::string::npos) << name;
        const auto byte = [&](size_t i) {
            return static_cast<uint32_t>(static_cast<uint8_t>(run.out[i]));
        };
        const uint32_t data = byte(40) | byte(41) << 8 | byte(42) << 16 | byte(43) << 24;
        EXPECT_EQ(data, run.out.size() - 44) << name;
        EXPECT_NE(run.err.find("Gus?"), std::string::npos) << name << ": " << run.err;
    }
    std::filesystem::remove(link);
}

// Every write to standard output and error is checked: a full disk ends the run with a
// sentence on the other stream, a reader that went away ends it at once and quietly.
TEST(StandardStreams, AFailedWriteEndsTheRunAndIsSaidWhereItCanBe) {
    const std::string wav = TempPath("stream-failure.wav");
    const auto full = [](int fd) { return [fd] { dup2(open("/dev/full", O_WRONLY), fd); }; };
    const auto reader_gone = [] {
        int ends[2];
        if (pipe(ends) != 0) _exit(126);
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
    };
    const struct {
        std::vector<std::string> args;
        std::function<void()> in_child;
        int exit_code;
        std::string out_ends, err_ends;  // what each stream ends with
    } cases[] = {
        {{"--headless", "--keys", "n", "--hash", "--timeline"},
         full(STDOUT_FILENO),
         1,
         "",
         "intro: cannot write to standard output: No space left on device\n"},
        {{"--headless", "--keys", "n", "--hash"},
         full(STDERR_FILENO),
         1,
         "intro: cannot write to standard error: No space left on device\n",
         ""},
        {{"--headless", "--keys", "n", "--positions", "-"},
         full(STDOUT_FILENO),
         1,
         "",
         "intro: cannot write to standard output: No space left on device\n"},
        {{"--help"},
         full(STDOUT_FILENO),
         1,
         "",
         "intro: cannot write to standard output: No space left on device\n"},
        // intro --hash | head: 128 + SIGPIPE, and not a word.
        {{"--headless", "--keys", "n", "--hash", "--wav", wav},
         reader_gone,
         141,
         "",
         "Gus? (Y/n) N\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.args, c.in_child);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.args[3 % c.args.size()] << run.err;
        EXPECT_TRUE(run.out.ends_with(c.out_ends))
            << run.out.substr(run.out.size() - std::min<size_t>(run.out.size(), 100));
        EXPECT_TRUE(run.err.ends_with(c.err_ends)) << run.err;
    }
    // The run with the pipe stopped at once: far less than the show's 26 MB of sound.
    EXPECT_LT(std::filesystem::file_size(wav), 4'000'000u);
    std::filesystem::remove(wav);
}

}  // namespace
