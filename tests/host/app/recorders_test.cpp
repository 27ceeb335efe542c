// The list of recorders: made from the options in their order, and none of them started
// when one cannot be; the hash lines cover the range only.
#include "host/app/recorders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/record/hash_recorder.h"
#include "host/record/wav_recorder.h"
#include "host/shared/frame_hash.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class RecordersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("intro-recorders-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(RecordersTest, OneForEachOutputAsked) {
    Options options;
    std::string error;
    EXPECT_TRUE(MakeRecorders(options, error).empty());
    EXPECT_EQ(error, "");

    options.hash = true;
    options.png_dir = dir.string();
    options.wav_path = (dir / "show.wav").string();
    EXPECT_EQ(MakeRecorders(options, error).size(), 3u);
    EXPECT_EQ(error, "");
}

TEST_F(RecordersTest, AnOutputThatCannotStartLeavesTheNextUntouched) {
    const fs::path wav = dir / "keep.wav";
    std::ofstream(wav) << "the user's own file";
    Options options;
    // A folder cannot be made under a file.
    options.png_dir = (wav / "frames").string();
    options.wav_path = wav.string();
    std::string error;
    EXPECT_TRUE(MakeRecorders(options, error).empty());
    EXPECT_NE(error.find("keep.wav/frames"), std::string::npos) << error;
    EXPECT_EQ(fs::file_size(wav), 19u);
}

TEST_F(RecordersTest, HashLinesOnlyForTheRangeInFrameOrder) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    HashRecorder recorder(out, FrameRange{2, 3});
    auto frame = std::make_unique<pc::Frame>();
    for (uint64_t n = 0; n < 6; ++n) {
        frame->number = n;
        recorder.TakeFrame(*frame);
    }
    recorder.Finish();
    std::rewind(out);
    char text[256] = {};
    const size_t size = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    const std::string lines(text, size);
    EXPECT_EQ(lines.rfind("2 text ", 0), 0u) << lines;
    EXPECT_NE(lines.find("\n3 text "), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
}

// More frames than the worker's queue holds, a picture now and then held for several: every
// line is the frame's own, in order, whether its digest was made or carried over.
TEST_F(RecordersTest, HashLinesMatchEachFramesDigestPastTheQueue) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::string expected;
    {
        HashRecorder recorder(out, FrameRange{});
        auto frame = std::make_unique<pc::Frame>();
        frame->mode = pc::Frame::Mode::Graphics;
        for (uint64_t n = 0; n < 100; ++n) {
            frame->number = n;
            if (n % 3 == 0) {  // a new picture every third frame
                frame->pixels[n] = static_cast<uint8_t>(n + 1);
                ++frame->picture_version;
            }
            recorder.TakeFrame(*frame);
            expected += HashLine(*frame) + "\n";
        }
        recorder.Finish();
    }
    std::rewind(out);
    std::string lines(8192, '\0');
    lines.resize(std::fread(lines.data(), 1, lines.size(), out));
    std::fclose(out);
    EXPECT_EQ(lines, expected);
}

// A second of the card's 44.1 kHz becomes a second at 48 kHz, the filter's tail included.
TEST_F(RecordersTest, WavHoldsTheWholeSoundAt48Kilohertz) {
    const fs::path path = dir / "tone.wav";
    WavRecorder recorder(path.string());
    ASSERT_EQ(recorder.Failure(), "");
    std::vector<int16_t> samples(2 * 44100, 1000);
    recorder.TakeSamples({samples.data(), 44100, 44100000, 0});
    recorder.Finish();
    ASSERT_EQ(recorder.Failure(), "");
    EXPECT_NEAR(static_cast<double>(fs::file_size(path) - 44) / 4, 48000, 1);
}

}  // namespace
}  // namespace host
