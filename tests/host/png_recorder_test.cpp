// PNG frames: only the frames of the range are written, at the size of their mode, and a
// directory that cannot take them is found out before the run.
#include "host/png_recorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace host {
namespace {

namespace fs = std::filesystem;

class PngRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("intro-png-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Width and height from the PNG's IHDR chunk (big-endian, bytes 16 to 23).
    static std::pair<int, int> PngSize(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        unsigned char header[24] = {};
        file.read(reinterpret_cast<char*>(header), sizeof header);
        auto word = [&](int at) {
            return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
        };
        return {word(16), word(20)};
    }

    fs::path dir;
};

TEST_F(PngRecorderTest, WritesTheFramesOfTheRangeAtTheirModesSize) {
    PngRecorder recorder(dir.string(), FrameRange{3, 5});
    ASSERT_EQ(recorder.Failure(), "");
    auto frame = std::make_unique<pc::Frame>();
    for (uint64_t n = 0; n < 10; ++n) {
        frame->number = n;
        // Frame 5 is the switch back to text mode.
        frame->mode = n == 5 ? pc::Frame::Mode::Text : pc::Frame::Mode::Graphics;
        recorder.TakeFrame(*frame);
        ASSERT_EQ(recorder.Failure(), "");
    }
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 3);  // and no probe file left behind
    EXPECT_EQ(PngSize(dir / "frame-000003.png"), std::make_pair(320, 200));
    EXPECT_EQ(PngSize(dir / "frame-000004.png"), std::make_pair(320, 200));
    EXPECT_EQ(PngSize(dir / "frame-000005.png"), std::make_pair(640, 400));
}

TEST_F(PngRecorderTest, RefusesWhatIsNotAWritableDirectory) {
    const std::string error = PngRecorder((dir / "missing").string(), {}).Failure();
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    std::ofstream(dir / "plain-file") << "x";
    EXPECT_NE(PngRecorder((dir / "plain-file").string(), {}).Failure(), "");
}

TEST_F(PngRecorderTest, AFailedWriteIsReported) {
    PngRecorder recorder(dir.string(), {});
    fs::remove_all(dir);  // the directory goes away during the run
    recorder.TakeFrame(*std::make_unique<pc::Frame>());
    EXPECT_NE(recorder.Failure(), "");
}

}  // namespace
}  // namespace host
