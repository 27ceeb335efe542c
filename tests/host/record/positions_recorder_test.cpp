// The positions file: a header, then one line per frame with the effect it belongs to and the
// music's last reported place, empty until there is one; a file that cannot be made is named.
#include "host/record/positions_recorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/file_size_limit.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class PositionsRecorderTest : public ::testing::Test {
  protected:
    void TearDown() override { fs::remove(path); }
    void Frame(PositionsRecorder& recorder, uint64_t number, pc::Time time) {
        pc::Frame frame;
        frame.number = number;
        frame.time = time;
        recorder.TakeFrame(frame);
    }
    std::string Contents() {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path path =
        fs::temp_directory_path() / ("intro-positions-test-" + std::to_string(getpid()) + ".csv");
};

TEST_F(PositionsRecorderTest, OneLinePerFrameWithTheLastPlaceReported) {
    PositionsRecorder recorder(path.string());
    ASSERT_EQ(recorder.Failure(), "");
    Frame(recorder, 0, 12'711'000);  // before any effect and any row
    recorder.TakeEffectMark("maze-walk", true, 1);
    Frame(recorder, 1, 26'979'000);
    recorder.TakeSongPosition({0, 0, 0, 4});
    recorder.TakeSongPosition({0, 0, 0, 5});  // two ticks between frames: the last one counts
    Frame(recorder, 2, 41'247'000);
    recorder.TakeEffectMark("maze-walk", false, 3);
    recorder.TakeSongPosition({17, 10, 46, 8});
    Frame(recorder, 3, 137'115'106'000);
    recorder.Finish();
    ASSERT_EQ(recorder.Failure(), "");
    EXPECT_EQ(Contents(),
              "frame,time,effect,order,pattern,row,tick\n"
              "0,0.012711,,,,,\n"
              "1,0.026979,maze-walk,,,,\n"
              "2,0.041247,maze-walk,0,0,0,5\n"
              "3,137.115106,,17,10,46,8\n");
}

// A disk that fills in the middle of a row: the file ends at the last whole row it took, so
// that every row a reader finds is one the run wrote, and the reason is said.
TEST_F(PositionsRecorderTest, AFullDiskEndsTheFileAtAWholeRow) {
    PositionsRecorder recorder(path.string());
    ASSERT_EQ(recorder.Failure(), "");
    recorder.TakeEffectMark("landscape", true, 0);
    {
        const testing_support::FileSizeLimit full_disk(10'000);
        for (uint64_t n = 0; n < 2000 && recorder.Failure().empty(); ++n)
            Frame(recorder, n, n * 14'268'123);
        recorder.Finish();
    }
    EXPECT_EQ(recorder.Failure(), "cannot write " + path.string() + ": File too large");
    const std::string csv = Contents();
    ASSERT_GT(csv.size(), 1000u);
    EXPECT_LE(csv.size(), 10'000u);
    EXPECT_EQ(csv.back(), '\n');
    std::istringstream rows(csv);
    std::string row;
    std::getline(rows, row);
    for (uint64_t n = 0; std::getline(rows, row); ++n)
        EXPECT_EQ(row.rfind(std::to_string(n) + ",", 0), 0u) << row;
}

TEST_F(PositionsRecorderTest, AFileThatCannotBeMadeIsNamed) {
    path = fs::temp_directory_path() / "intro-no-such-folder" / "positions.csv";
    PositionsRecorder recorder(path.string());
    EXPECT_NE(recorder.Failure().find(path.string()), std::string::npos) << recorder.Failure();
    recorder.Finish();
}

}  // namespace
}  // namespace host
