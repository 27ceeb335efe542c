// PNG frames: only the frames of the range are written, at the size of their mode, as
// palettes that decode to the frame's RGB; the folder is made when missing, what is in its
// way is named before the run, and a full disk leaves no half-written frame.
#include "host/record/png_recorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <png.h>

#include "host/shared/frame_image.h"
#include "support/file_size_limit.h"
#include "support/intro_process.h"
#include "support/png_pixels.h"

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

    static std::vector<uint8_t> DecodeRgb(const std::string& path) {
        return testing_support::ReadPngRgb(path).rgb;
    }

    static std::string Bytes(const std::string& path) { return testing_support::ReadFile(path); }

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
    }
    recorder.Finish();
    ASSERT_EQ(recorder.Failure(), "");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 3);  // and no probe file left behind
    EXPECT_EQ(PngSize(dir / "frame-000003.png"), std::make_pair(320, 200));
    EXPECT_EQ(PngSize(dir / "frame-000004.png"), std::make_pair(320, 200));
    EXPECT_EQ(PngSize(dir / "frame-000005.png"), std::make_pair(640, 400));
}

TEST_F(PngRecorderTest, MakesTheFolderOrSaysWhatIsInTheWay) {
    const fs::path nested = dir / "a" / "b";
    EXPECT_EQ(PngRecorder(nested.string(), {}).Failure(), "");
    EXPECT_TRUE(fs::is_directory(nested));

    std::ofstream(dir / "plain-file") << "x";
    const std::string error = PngRecorder((dir / "plain-file").string(), {}).Failure();
    EXPECT_NE(error.find("plain-file: it is not a folder"), std::string::npos) << error;
    EXPECT_NE(PngRecorder((dir / "plain-file" / "below").string(), {}).Failure(), "");
}

// Palette files decode to the very RGB of the plain RGB files written before, and a frame
// that repeats the one before is the same bytes.
TEST_F(PngRecorderTest, PaletteFramesDecodeToTheRgbOfTheFrame) {
    PngRecorder recorder(dir.string(), {});
    auto frame = std::make_unique<pc::Frame>();
    for (size_t i = 0; i < frame->pixels.size(); ++i)
        frame->pixels[i] = static_cast<uint8_t>(i * 7 / 320);
    for (size_t i = 0; i < frame->dac.size(); ++i)
        frame->dac[i] = static_cast<uint8_t>(i * 13 % 64);
    for (size_t i = 0; i < frame->cells.size(); ++i)
        frame->cells[i] = static_cast<uint16_t>(0x1E00 + i % 256);
    for (uint64_t n = 0; n < 3; ++n) {
        frame->number = n;
        frame->mode = n == 2 ? pc::Frame::Mode::Text : pc::Frame::Mode::Graphics;
        recorder.TakeFrame(*frame);
    }
    recorder.Finish();
    ASSERT_EQ(recorder.Failure(), "");
    for (uint64_t n : {0, 2}) {
        frame->number = n;
        frame->mode = n == 2 ? pc::Frame::Mode::Text : pc::Frame::Mode::Graphics;
        FrameImage image;
        DrawFrame(*frame, image);
        std::vector<uint8_t> expected;
        ToRgb(image, expected);
        EXPECT_TRUE(DecodeRgb(recorder.PathOf(n)) == expected) << n;
    }
    EXPECT_TRUE(Bytes(recorder.PathOf(0)) == Bytes(recorder.PathOf(1)));
}

// A frame is written again from the one before where it shows that picture (its version) or
// those indices (a fade): each still decodes to its own colours, and a text frame's blinking
// cursor is its own though the version stays.
TEST_F(PngRecorderTest, FramesThatShareAPictureOrItsIndicesDecodeToTheirOwnColours) {
    PngRecorder recorder(dir.string(), {}, 2);
    auto base = std::make_unique<pc::Frame>();
    base->mode = pc::Frame::Mode::Graphics;
    for (size_t i = 0; i < base->pixels.size(); ++i)
        base->pixels[i] = static_cast<uint8_t>(i % 320 / 20 + i / 3200);
    for (size_t i = 0; i < base->dac.size(); ++i)
        base->dac[i] = static_cast<uint8_t>(i * 13 % 64);
    struct Step {
        uint64_t number;
        uint64_t version;
        pc::Frame::Mode mode;
        int fade;      // DAC entries scaled down by this many steps
        bool shifted;  // the pixels moved along by one
    };
    constexpr auto kGraphics = pc::Frame::Mode::Graphics, kText = pc::Frame::Mode::Text;
    const Step steps[] = {
        {0, 0, kGraphics, 0, false},
        {1, 0, kGraphics, 0, false},  // the same picture: the same bytes
        {2, 1, kGraphics, 1, false},  // a fade: the indices' stream, other colours
        {3, 2, kGraphics, 2, false},  // and on
        {4, 3, kGraphics, 2, false},  // a new version of the same picture
        {5, 4, kGraphics, 2, true},   // new indices, the colours kept
        {6, 5, kGraphics, 0, false},  // back to the first picture
        {14, 6, kText, 0, false},     // the cursor on (frames 0 to 15)
        {15, 6, kText, 0, false},
        {16, 6, kText, 0, false},  // the same version, the cursor off
    };
    for (size_t i = 0; i < base->cells.size(); ++i)
        base->cells[i] = static_cast<uint16_t>(0x1F00 + 'A' + i % 26);
    base->cursor_column = 3;
    base->cursor_row = 2;
    std::vector<std::vector<uint8_t>> expected;
    for (const Step& step : steps) {
        pc::Frame frame = *base;
        frame.number = step.number;
        frame.picture_version = step.version;
        frame.mode = step.mode;
        for (uint8_t& component : frame.dac)
            component = static_cast<uint8_t>(component >> step.fade);
        if (step.shifted)
            std::rotate(frame.pixels.begin(), frame.pixels.begin() + 1, frame.pixels.end());
        recorder.TakeFrame(frame);
        FrameImage image;
        DrawFrame(frame, image);
        ToRgb(image, expected.emplace_back());
    }
    recorder.Finish();
    ASSERT_EQ(recorder.Failure(), "");
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_TRUE(DecodeRgb(recorder.PathOf(steps[i].number)) == expected[i]) << steps[i].number;
    EXPECT_TRUE(Bytes(recorder.PathOf(0)) == Bytes(recorder.PathOf(1)));
    EXPECT_TRUE(Bytes(recorder.PathOf(3)) == Bytes(recorder.PathOf(4)));
    EXPECT_TRUE(Bytes(recorder.PathOf(0)) == Bytes(recorder.PathOf(6)));
    EXPECT_TRUE(expected[8] != expected[9]);  // the cursor did blink
}

// On a full disk the frame that did not fit is removed, not left as a file no viewer opens.
TEST_F(PngRecorderTest, AFullDiskLeavesNoHalfFrame) {
    PngRecorder recorder(dir.string(), {}, 1);
    auto frame = std::make_unique<pc::Frame>();
    frame->mode = pc::Frame::Mode::Graphics;
    uint32_t noise = 1;  // so that the frame does not deflate to a few bytes
    for (uint8_t& pixel : frame->pixels) {
        noise = noise * 1103515245u + 12345u;
        pixel = static_cast<uint8_t>(noise >> 24);
    }
    {
        const testing_support::FileSizeLimit full_disk(4096);
        recorder.TakeFrame(*frame);
        recorder.Finish();
    }
    EXPECT_NE(recorder.Failure().find("cannot write " + recorder.PathOf(0)), std::string::npos)
        << recorder.Failure();
    EXPECT_FALSE(fs::exists(recorder.PathOf(0)));
}

// Frames that fit go on being written after one that did not, by the other workers: the
// folder keeps the frames before the one that failed, and none after it. A later frame that
// fails sooner (a graphics frame, coded in a quarter of the time of the text frame before it)
// does not take the sentence: it names the first frame missing from those kept.
TEST_F(PngRecorderTest, AFullDiskLeavesTheFirstFramesNoneMissing) {
    PngRecorder recorder(dir.string(), {}, 4);
    auto flat = std::make_unique<pc::Frame>();
    flat->mode = pc::Frame::Mode::Graphics;
    auto noisy = std::make_unique<pc::Frame>(*flat);
    auto noisy_text = std::make_unique<pc::Frame>();
    uint32_t noise = 1;
    for (uint8_t& pixel : noisy->pixels) {
        noise = noise * 1103515245u + 12345u;
        pixel = static_cast<uint8_t>(noise >> 24);
    }
    for (uint16_t& cell : noisy_text->cells) {
        noise = noise * 1103515245u + 12345u;
        cell = static_cast<uint16_t>(noise >> 16);
    }
    for (size_t i = 0; i < noisy_text->dac.size(); ++i)
        noisy_text->dac[i] = static_cast<uint8_t>(i % 64);
    ++noisy->picture_version;
    // The first frame that does not fit, and a later one; the others do.
    constexpr uint64_t kTooBig = 5, kTooBigToo = 6;
    {
        const testing_support::FileSizeLimit full_disk(4096);
        for (uint64_t n = 0; n < 40; ++n) {
            pc::Frame& frame = n == kTooBig ? *noisy_text : n == kTooBigToo ? *noisy : *flat;
            frame.number = n;
            recorder.TakeFrame(frame);
        }
        recorder.Finish();
    }
    EXPECT_NE(recorder.Failure().find(recorder.PathOf(kTooBig) + ": File too large"),
              std::string::npos)
        << recorder.Failure();
    for (uint64_t n = 0; n < 40; ++n)
        EXPECT_EQ(fs::exists(recorder.PathOf(n)), n < kTooBig) << n;
}

TEST_F(PngRecorderTest, AFailedWriteIsReported) {
    PngRecorder recorder(dir.string(), {});
    fs::remove_all(dir);  // the directory goes away during the run
    recorder.TakeFrame(*std::make_unique<pc::Frame>());
    recorder.Finish();
    EXPECT_NE(recorder.Failure(), "");
}

}  // namespace
}  // namespace host
