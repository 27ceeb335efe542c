// Two runs on one output: the second is refused before it cuts or writes anything of the
// first one's. flock locks belong to each open of a file, so two opens in this one process
// stand for two runs.
#include "host/record/output_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/intro_process.h"

namespace {

using host::OpenLockedOutput;
using host::OutputLock;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempPath;

// Gives each test an output file that already holds text and an empty folder. Had a refused claim
// cut the file or put anything in the folder, the test would see it.
class OutputLockTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, with the current test already set, so
    // these initialisers can put its name in both paths and no two tests here share an output.
    std::string file = TempPath(std::string(CurrentName()) + ".wav");
    std::string folder = TempPath(std::string(CurrentName()) + "-frames");
    void SetUp() override {
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the test body runs.
        std::ofstream(file) << "the first run's data";
        std::filesystem::create_directory(folder);
    }
    void TearDown() override {
        std::filesystem::remove(file);
        std::filesystem::remove_all(folder);
    }
    static const char* CurrentName() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
};

TEST_F(OutputLockTest, ASecondClaimIsRefusedNamingTheOutputAndCutsNothing) {
    std::string error;
    // The claims are kept in named variables so that they last until the refusals below have been
    // checked.
    const auto held_folder = OutputLock::Take(folder, error);
    ASSERT_TRUE(held_folder) << error;
    const auto held_file = OutputLock::Take(file, error);
    ASSERT_TRUE(held_file) << error;

    EXPECT_EQ(OutputLock::Take(folder, error), nullptr);
    EXPECT_EQ(error, folder + " is being written by another run of intro");
    // The two ways in report a refusal differently, a null pointer from one and -1 from the other,
    // but with the same sentence.
    EXPECT_EQ(OpenLockedOutput(file, error), -1);
    EXPECT_EQ(error, file + " is being written by another run of intro");
    // Opening with truncation before asking for the lock would leave this empty.
    EXPECT_EQ(ReadFile(file), "the first run's data");
}

TEST_F(OutputLockTest, AReleasedOutputCanBeTakenAgainAndDevicesAreShared) {
    std::string error;
    int fd = OpenLockedOutput(file, error);
    ASSERT_GE(fd, 0) << error;
    // Held, and cut only once the output has something to put in the file's place.
    EXPECT_EQ(ReadFile(file), "the first run's data");
    ASSERT_TRUE(host::EmptyOutput(fd, file, error)) << error;
    EXPECT_EQ(ReadFile(file), "");
    // A flock lock goes when the last descriptor of its open is closed, which lets the next open
    // succeed.
    close(fd);
    fd = OpenLockedOutput(file, error);
    EXPECT_GE(fd, 0) << error;
    close(fd);

    const int null_a = OpenLockedOutput("/dev/null", error);
    // The first descriptor is still open here, so an exclusive lock on the device would make this
    // -1.
    const int null_b = OpenLockedOutput("/dev/null", error);
    EXPECT_GE(null_a, 0);
    EXPECT_GE(null_b, 0) << error;
    close(null_a);
    close(null_b);
}

TEST_F(OutputLockTest, ARunOnAnOutputInUseEndsAtOnceWithExitOne) {
    std::string error;
    // The fixture makes only the file and the folder, so the other two outputs are made here.
    const std::string video = file + ".mkv", sheet = file + ".png";
    std::ofstream(video) << "the first run's data";
    std::ofstream(sheet) << "the first run's data";
    const auto held_folder = OutputLock::Take(folder, error);
    const auto held_file = OutputLock::Take(file, error);
    const auto held_video = OutputLock::Take(video, error);
    const auto held_sheet = OutputLock::Take(sheet, error);
    ASSERT_TRUE(held_folder && held_file && held_video && held_sheet) << error;
    struct Case {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {{"--headless", "--keys", "n", "--wav", file}, file},
        {{"--headless", "--keys", "n", "--png", folder}, folder},
        // The same sentence from every output, however it writes its file.
        {{"--headless", "--keys", "n", "--record", video}, video},
        {{"--headless", "--keys", "n", "--contact-sheet", sheet}, sheet},
        {{"--headless", "--keys", "n", "--positions", file}, file},
    };
    for (const Case& c : cases) {
        const testing_support::ProgramRun run = RunProgram(c.args);
        EXPECT_EQ(run.exit_code, 1) << c.named;
        // The whole of stderr is compared, so one further line there would fail the case.
        EXPECT_EQ(run.err, "intro: " + c.named + " is being written by another run of intro\n");
    }
    EXPECT_EQ(ReadFile(file), "the first run's data");
    EXPECT_EQ(testing_support::TakeFile(video), "the first run's data");
    EXPECT_EQ(testing_support::TakeFile(sheet), "the first run's data");
    // Neither a frame nor a lock file may appear in the claimed folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
