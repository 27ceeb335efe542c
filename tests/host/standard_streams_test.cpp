// The program started with standard descriptors closed, as `intro <&-` or `>&-` leaves them:
// no file it opens may take their numbers.
#include "host/standard_streams.h"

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

}  // namespace
