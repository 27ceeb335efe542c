// WAV files that play at any point of a run, and a clear refusal of a path that can't be written.
#include "host/record/wav_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_size_limit.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

class WavWriterTest : public ::testing::Test {
  protected:
    // One file per test and process: ctest runs the tests of this file side by side.
    std::string path = ::testing::TempDir() + "wav_writer_test_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid()) + ".wav";
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(WavWriterTest, WritesA16BitStereoHeaderAndLittleEndianFrames) {
    std::string error;
    auto writer = host::WavWriter::Open(path, error);
    ASSERT_TRUE(writer) << error;
    const int16_t frames[] = {1, -1, 0x1234, -32768, 32767, 0};
    ASSERT_TRUE(writer->Write(frames, 3, error)) << error;
    ASSERT_TRUE(writer->Close(error)) << error;

    const std::vector<uint8_t> b = ReadFile(path);
    ASSERT_EQ(b.size(), 44u + 12);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Get32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Get32(b, 16), 16u);
    EXPECT_EQ(Get16(b, 20), 1);       // PCM
    EXPECT_EQ(Get16(b, 22), 2);       // stereo
    EXPECT_EQ(Get32(b, 24), 48000u);  // the recorders' rate
    EXPECT_EQ(Get32(b, 28), 48000u * 4);
    EXPECT_EQ(Get16(b, 32), 4);
    EXPECT_EQ(Get16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(Get32(b, 40), 12u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<int16_t>(Get16(b, 44 + 2 * i)), frames[i]);
}

// What the file held stays until the first frames go out, so that a run which ends before has
// cut nothing; from then on its header states what it holds, before any Close.
TEST_F(WavWriterTest, AnUnclosedFileAlreadyStatesWhatItHolds) {
    std::ofstream(path, std::ios::binary) << "an earlier recording";
    std::string error;
    auto writer = host::WavWriter::Open(path, error);
    ASSERT_TRUE(writer) << error;
    const std::vector<uint8_t> earlier = ReadFile(path);
    EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier recording");
    const std::vector<int16_t> block(2 * 480, 7);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(writer->Write(block.data(), 480, error));
    // A tenth of a second written: the header has caught up, without Close.
    const std::vector<uint8_t> b = ReadFile(path);
    EXPECT_EQ(Get32(b, 40), 4800u * 4);
    EXPECT_EQ(Get32(b, 40), b.size() - 44);
    EXPECT_EQ(Get32(b, 4), b.size() - 8);
}

TEST_F(WavWriterTest, APathThatCannotBeWrittenFailsAtOnceWithTheReason) {
    std::string error;
    // Under a folder of this test's own that is never made.
    const std::string missing = path + ".missing/out.wav";
    EXPECT_EQ(host::WavWriter::Open(missing, error), nullptr);
    EXPECT_EQ(error, "cannot write " + missing + ": No such file or directory");
    EXPECT_EQ(host::WavWriter::Open("/dev/full", error), nullptr);
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST_F(WavWriterTest, AFullDiskLeavesAFileThatCountsOnlyWhatItTook) {
    std::string error;
    auto writer = host::WavWriter::Open(path, error);
    ASSERT_TRUE(writer) << error;
    const std::vector<int16_t> block(2 * 4800, 7);
    ASSERT_TRUE(writer->Write(block.data(), 1000, error)) << error;  // held back, not yet out
    {
        // Room for 2,500 frames and half of the next.
        const testing_support::FileSizeLimit full_disk(44 + 10002);
        EXPECT_FALSE(writer->Write(block.data(), 4800, error));
        EXPECT_EQ(error, "cannot write " + path + ": File too large");
        EXPECT_FALSE(writer->Write(block.data(), 1, error));  // nothing more after a failure
        EXPECT_FALSE(writer->Close(error));
    }

    EXPECT_EQ(writer->Frames(), 2500u);
    const std::vector<uint8_t> b = ReadFile(path);
    ASSERT_EQ(b.size(), 44u + 10000);  // the half frame cut off
    EXPECT_EQ(Get32(b, 40), 10000u);
    EXPECT_EQ(Get32(b, 4), b.size() - 8);
}

TEST_F(WavWriterTest, AStreamGetsAnUnknownLengthAndNoSeeks) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    std::string error;
    auto writer = host::WavWriter::Open("/dev/fd/" + std::to_string(pipe_fds[1]), error);
    ASSERT_TRUE(writer) << error;
    close(pipe_fds[1]);
    const std::vector<int16_t> block(2 * 4800, 0x0102);
    ASSERT_TRUE(writer->Write(block.data(), 4800, error)) << error;
    ASSERT_TRUE(writer->Write(block.data(), 10, error)) << error;
    ASSERT_TRUE(writer->Close(error)) << error;

    std::vector<uint8_t> b;
    uint8_t chunk[4096];
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;)
        b.insert(b.end(), chunk, chunk + n);
    close(pipe_fds[0]);
    ASSERT_EQ(b.size(), 44u + 4810 * 4);  // the header once, then every frame
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Get32(b, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Get32(b, 40), 0xFFFFFFFFu);
    EXPECT_EQ(Get16(b, 44), 0x0102);
    EXPECT_EQ(Get16(b, b.size() - 2), 0x0102);
}

}  // namespace
