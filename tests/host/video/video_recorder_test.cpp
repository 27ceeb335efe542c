// Short recordings read back through FFmpeg as a player reads them: the streams and codecs,
// one picture per frame at its own time, the 4:3 shape, the sound's length and alignment,
// the exact pixels of the lossless file, and a file cut off mid-recording.
#include "host/video/video_recorder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "host/record/sharp_scaler.h"
#include "host/shared/dac_colour.h"
#include "support/decoded_video.h"
#include "support/intro_process.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using testing_support::DecodedVideo;
using testing_support::DecodeVideo;

// 617400 Hz over 14 voices, the card's rate after its reset.
constexpr uint32_t kCardRate = 44100000;
constexpr pc::Time kStart = 1'000'000'000;
// The mode-13h refresh: 800 x 449 dots at 25.175 MHz, in nanoseconds.
constexpr pc::Time kRefresh = 14'268'123;

// Frame n of a small show: graphics frames whose pixels and colours differ by n, frame 3
// repeating frame 2, and frame 6 in text mode.
std::unique_ptr<pc::Frame> MakeFrame(uint64_t n) {
    auto frame = std::make_unique<pc::Frame>();
    frame->number = n;
    frame->time = kStart + n * kRefresh;
    const uint64_t look = n == 3 ? 2 : n;
    frame->mode = n == 6 ? pc::Frame::Mode::Text : pc::Frame::Mode::Graphics;
    for (size_t i = 0; i < frame->pixels.size(); ++i)
        frame->pixels[i] = static_cast<uint8_t>((i % pc::kScreenWidth) / 8 + look * 7 + i / 9000);
    for (size_t i = 0; i < frame->dac.size(); ++i)
        frame->dac[i] = static_cast<uint8_t>((i * 5 + look) % 64);
    for (size_t i = 0; i < frame->cells.size(); ++i)
        frame->cells[i] = static_cast<uint16_t>(0x1F00 | ('A' + i % 26));
    return frame;
}

class VideoRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("intro-video-test-" + std::to_string(getpid()));
    }
    void TearDown() override {
        for (const char* end : {".mkv", ".mp4"})
            fs::remove(base.string() + end);
    }

    // Records frames 0 to `count` - 1 with their sound (see Feed).
    // At `width` x `height`, or (0 x 0) the format's own size.
    std::string Record(const char* extension, int count, int click_frame = 4, int width = 0,
                       int height = 0) {
        const std::string path = base.string() + extension;
        VideoRecorder recorder(Settings(path, width, height));
        EXPECT_EQ(recorder.Failure(), "");
        Feed(recorder, count, click_frame);
        recorder.Finish();
        EXPECT_EQ(recorder.Failure(), "");
        return path;
    }

    static VideoRecorder::Settings Settings(const std::string& path, int width, int height) {
        VideoRecorder::Settings settings;
        settings.path = path;
        settings.width = width;
        settings.height = height;
        settings.threads = 3;
        return settings;
    }

    // Frames 0 to `count` - 1, and sound that is silent but for a click at `click_frame`'s
    // time, in blocks of 441 samples as the card might send them, starting a little before
    // the first frame.
    static void Feed(VideoRecorder& recorder, int count, int click_frame) {
        const pc::Time sound_start = kStart - 50'000'000;
        auto time_of = [&](uint64_t sample) {
            return sound_start + sample * 1'000'000'000'000ull / kCardRate;
        };
        const uint64_t click =
            (kStart + click_frame * kRefresh - sound_start) * kCardRate / 1000 / 1'000'000'000;
        uint64_t sample = 0;
        std::vector<int16_t> block(2 * 441);
        for (int n = 0; n < count; ++n) {
            const auto frame = MakeFrame(static_cast<uint64_t>(n));
            while (time_of(sample + 441) <= frame->time) {
                for (size_t i = 0; i < 441; ++i)
                    block[2 * i] = block[2 * i + 1] = sample + i == click ? 30000 : 0;
                recorder.TakeSamples({block.data(), 441, kCardRate, time_of(sample)});
                sample += 441;
            }
            recorder.TakeFrame(*frame);
        }
    }

    fs::path base;
};

// Where the loudest sample is.
size_t Peak(const std::vector<int16_t>& samples) {
    size_t at = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > std::abs(samples[at])) at = i;
    return at;
}

// The show's colour of each pixel of a `width` x `height` picture of `image`, where each of
// its pixels is a whole block.
std::vector<uint32_t> Blocks(const FrameImage& image, int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y * image.height / height * image.width +
                                                 x * image.width / width);
            const uint8_t* c = &image.dac[image.indices[i] * 3u];
            pixels.push_back(uint32_t{DacTo8(c[0])} << 16 | uint32_t{DacTo8(c[1])} << 8 |
                             DacTo8(c[2]));
        }
    }
    return pixels;
}

TEST_F(VideoRecorderTest, MatroskaHoldsEveryPixelOfTheShowAtItsTimeWithTheSoundBelow) {
    const int kFrames = 12;
    const DecodedVideo video = DecodeVideo(Record(".mkv", kFrames), true);
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.streams, 2);
    EXPECT_EQ(video.picture_codec, "ffv1");
    EXPECT_EQ(video.sound_codec, "flac");
    EXPECT_EQ(video.sound_rate, 48000);
    // The show's own 640 x 400, its pixels 5:6 so that it shows 4:3.
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 400);
    EXPECT_EQ(av_cmp_q(video.aspect, AVRational{5, 6}), 0);
    // Matroska counts in milliseconds: each frame at its own time from the first, rounded.
    ASSERT_EQ(video.pts.size(), size_t{kFrames});
    EXPECT_EQ(av_cmp_q(video.picture_time_base, AVRational{1, 1000}), 0);
    for (int n = 0; n < kFrames; ++n)
        EXPECT_EQ(video.pts[static_cast<size_t>(n)], std::llround(n * kRefresh / 1e6)) << n;

    // The pictures are the frames' own pixels: each mode-13h pixel 2 x 2, each text pixel
    // once (a repeated frame too).
    ASSERT_EQ(video.pixels.size(), size_t{kFrames});
    for (int n : {0, 2, 3, 6, 11}) {
        FrameImage image;
        DrawFrame(*MakeFrame(static_cast<uint64_t>(n)), image);
        EXPECT_TRUE(video.pixels[static_cast<size_t>(n)] == Blocks(image, 640, 400))
            << "frame " << n;
    }

    // The sound lasts as long as the pictures, within one sample, and the click of frame 4
    // sounds at frame 4's time.
    EXPECT_NEAR(static_cast<double>(video.left.size()), kFrames * kRefresh / 1e9 * 48000, 1.0);
    EXPECT_NEAR(static_cast<double>(Peak(video.left)), 4 * kRefresh / 1e9 * 48000, 2.0);
}

// --record-size: square pixels at the size asked for, the frames through the sharp scaler.
TEST_F(VideoRecorderTest, MatroskaAtAGivenSizeHasSquarePixels) {
    const DecodedVideo video = DecodeVideo(Record(".mkv", 8, 4, 1600, 1200), true);
    EXPECT_EQ(video.width, 1600);
    EXPECT_EQ(video.height, 1200);
    EXPECT_EQ(av_cmp_q(video.aspect, AVRational{1, 1}), 0);
    ASSERT_EQ(video.pixels.size(), 8u);
    SharpScaler scaler(1600, 1200);
    std::vector<uint32_t> expected(1600 * 1200);
    for (int n : {2, 6}) {
        FrameImage image;
        DrawFrame(*MakeFrame(static_cast<uint64_t>(n)), image);
        scaler.Scale(image, expected.data(), 1600 * 4);
        EXPECT_TRUE(video.pixels[static_cast<size_t>(n)] == expected) << "frame " << n;
    }
}

TEST_F(VideoRecorderTest, Mp4IsH264AndAacAtTheRefreshRate) {
    const int kFrames = 30;
    const DecodedVideo video = DecodeVideo(Record(".mp4", kFrames, 20, 800, 600), true);
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.streams, 2);
    EXPECT_EQ(video.picture_codec, "h264");
    EXPECT_EQ(video.sound_codec, "aac");
    EXPECT_EQ(video.sound_rate, 48000);
    EXPECT_EQ(video.width, 800);
    EXPECT_EQ(video.height, 600);
    EXPECT_EQ(av_cmp_q(video.aspect, AVRational{1, 1}), 0);
    // Mode-13h frames fall on whole ticks of 1/125875 s, 1796 apart.
    ASSERT_EQ(video.pts.size(), size_t{kFrames});
    EXPECT_EQ(av_cmp_q(video.picture_time_base, AVRational{1, 125875}), 0);
    for (int n = 0; n < kFrames; ++n)
        EXPECT_EQ(video.pts[static_cast<size_t>(n)] - video.pts[0], 1796 * n) << n;
    // The file starts at its first frame, with the sound: the encoder's priming, which would
    // come before it, is left out, so that seeking by time lands on the frame of that time.
    // The sound lasts as long as the pictures, within one AAC frame, with the click at frame
    // 20's time.
    EXPECT_EQ(video.start, 0);
    EXPECT_EQ(video.pts[0], 0);
    EXPECT_EQ(video.sound_start, 0);
    EXPECT_NEAR(static_cast<double>(video.SoundEnd()), video.PictureSeconds() * 48000, 1024);
    const auto click = static_cast<int64_t>(Peak(video.left)) + video.sound_start;
    EXPECT_NEAR(static_cast<double>(click), 20 * kRefresh / 1e9 * 48000, 2.0);
    // Close to the source colours, though not exact: a pixel in the middle of a 5 x 6 block.
    FrameImage image;
    DrawFrame(*MakeFrame(10), image);
    const uint32_t pixel = video.pixels[10][(100 * 3 + 1) * 800 + 150 * 5 / 2 + 1];
    const uint8_t* dac = &image.dac[image.indices[100 * 320 + 150] * 3u];
    EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), dac[0] * 255 / 63, 12);
    EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), dac[1] * 255 / 63, 12);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), dac[2] * 255 / 63, 12);
}

// --record-rate: frames at exact steps of 1/R s from the first, each the latest frame of the
// show whose time has come at that step, and the sound as long as the steps.
TEST_F(VideoRecorderTest, ARateOfItsOwnShowsAtEachStepTheLatestFrame) {
    const int kFrames = 30;  // 0.428 s of mode 13h: 26 steps of 1/60 s begin within it
    for (const char* extension : {".mkv", ".mp4"}) {
        const std::string path = base.string() + extension;
        VideoRecorder::Settings settings = Settings(path, 640, 400);
        settings.rate = 60;
        {
            VideoRecorder recorder(settings);
            Feed(recorder, kFrames, 4);
            recorder.Finish();
            ASSERT_EQ(recorder.Failure(), "");
        }
        const DecodedVideo video = DecodeVideo(path, true);
        ASSERT_EQ(video.pts.size(), 26u) << extension;
        const bool mkv = extension == std::string(".mkv");
        // Exact in the MP4 (whose clock is a multiple of 60 Hz), to the millisecond in Matroska.
        const AVRational clock = video.picture_time_base;
        for (int k = 0; k < 26; ++k) {
            const auto i = static_cast<size_t>(k);
            const int64_t pts = video.pts[i] - video.pts[0];
            if (mkv) {
                EXPECT_EQ(pts * clock.num * 1000 / clock.den, std::llround(k * 1000 / 60.0)) << k;
            } else {
                EXPECT_EQ(pts * clock.num * 60, int64_t{k} * clock.den) << k;
            }
            // The latest frame n with n x 14.268 ms <= k / 60 s.
            const auto n = static_cast<uint64_t>(k * 1'000'000'000ll / 60 / kRefresh);
            if (!mkv) continue;
            FrameImage image;
            DrawFrame(*MakeFrame(n), image);
            EXPECT_TRUE(video.pixels[i] == Blocks(image, 640, 400)) << "step " << k;
        }
        EXPECT_NEAR(static_cast<double>(video.SoundEnd()), 26 / 60.0 * 48000, mkv ? 1 : 1024)
            << extension;
        // The sound is the show's: the click of frame 4 at frame 4's time.
        const auto click = static_cast<int64_t>(Peak(video.left)) + video.sound_start;
        EXPECT_NEAR(static_cast<double>(click), 4 * kRefresh / 1e9 * 48000, 2.0) << extension;
    }
}

// For a video site: the last text screen (frame 6) stays on show a second longer, with a
// second of silence, and all after it is that much later, the click of frame 8 with its
// picture; the sound is the same but for the silence put in.
TEST_F(VideoRecorderTest, AHeldAnswerPutsASecondOfTheTextScreenAndOfSilenceInTheFileOnly) {
    const std::string path = base.string() + ".mkv";
    VideoRecorder::Settings settings = Settings(path, 640, 400);
    settings.hold_answers = 1'000'000'000;
    {
        VideoRecorder recorder(settings);
        Feed(recorder, 12, 8);
        recorder.Finish();
        ASSERT_EQ(recorder.Failure(), "");
    }
    const DecodedVideo held = DecodeVideo(path, true);
    const DecodedVideo plain = DecodeVideo(Record(".mkv", 12, 8), true);
    ASSERT_EQ(held.pts.size(), 12u);
    ASSERT_EQ(plain.pts.size(), 12u);
    // Matroska's milliseconds: each frame from the seventh on 1000 ms later, the pictures the
    // same.
    for (size_t n = 0; n < 12; ++n) {
        EXPECT_EQ(held.pts[n], plain.pts[n] + (n >= 7 ? 1000 : 0)) << n;
        EXPECT_TRUE(held.pixels[n] == plain.pixels[n]) << n;
    }
    // The click of frame 8 a second later, and the track a second longer.
    EXPECT_EQ(Peak(held.left), Peak(plain.left) + 48000);
    EXPECT_EQ(held.left.size(), plain.left.size() + 48000);
    const std::vector<int16_t> silence(48000, 0);
    const size_t at = static_cast<size_t>(std::llround(7 * kRefresh / 1e9 * 48000));
    EXPECT_TRUE(std::equal(plain.left.begin() + static_cast<ptrdiff_t>(at), plain.left.end(),
                           held.left.begin() + static_cast<ptrdiff_t>(at + 48000)));
}

// Several encoders share an H.264 recording, each coding runs that start with a key frame:
// the file holds every frame once, in order, and each run plays from its key frame.
TEST_F(VideoRecorderTest, Mp4RunsCodedApartJoinIntoOneStream) {
    const std::string path = base.string() + ".mp4";
    VideoRecorder::Settings settings = Settings(path, 320, 240);
    settings.threads = 3 * 3;  // three encoders of three threads
    const int kFrames = 3 * kKeyFrameInterval + 20;
    {
        VideoRecorder recorder(settings);
        Feed(recorder, kFrames, 0);
        recorder.Finish();
        ASSERT_EQ(recorder.Failure(), "");
    }
    const DecodedVideo video = DecodeVideo(path, true);
    ASSERT_EQ(video.pts.size(), size_t{kFrames});
    for (int n = 0; n < kFrames; ++n) {
        const auto i = static_cast<size_t>(n);
        EXPECT_EQ(video.pts[i] - video.pts[0], 1796 * n) << n;
        EXPECT_EQ(video.key[i], n % kKeyFrameInterval == 0) << n;
    }
    EXPECT_NEAR(static_cast<double>(video.SoundEnd()), video.PictureSeconds() * 48000, 1024);
    // The frames of each run are its own: the first and last of one, the first of the next.
    for (const int n : {139, 140, 281, 439}) {
        FrameImage image;
        DrawFrame(*MakeFrame(static_cast<uint64_t>(n)), image);
        const uint32_t pixel = video.pixels[static_cast<size_t>(n)][120 * 320 + 150];
        const uint8_t* dac = &image.dac[image.indices[100 * 320 + 150] * 3u];
        EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), dac[0] * 255 / 63, 12) << n;
        EXPECT_NEAR(static_cast<int>(pixel & 0xFF), dac[2] * 255 / 63, 12) << n;
    }
}

// When the encoder falls a whole queue behind, the machine waits for it: nothing is dropped.
// A show that plays in real time says so once; a headless run, which waits by design, does
// not.
TEST_F(VideoRecorderTest, AFullQueueMakesTheShowWaitAndALiveShowSaysSo) {
    for (const bool live : {true, false}) {
        const std::string path = base.string() + ".mkv";
        VideoRecorder::Settings settings = Settings(path, 1600, 1200);
        settings.threads = 1;
        settings.queue_frames = 2;
        settings.live = live;
        std::vector<std::string> said;
        settings.say = [&](const std::string& text) { said.push_back(text); };
        const int kFrames = 12;
        {
            VideoRecorder recorder(settings);
            Feed(recorder, kFrames, 0);
            recorder.Finish();
            ASSERT_EQ(recorder.Failure(), "");
        }
        EXPECT_EQ(DecodeVideo(path, false).pts.size(), size_t{kFrames});
        if (live) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find("cannot keep up with the show"), std::string::npos);
        } else {
            EXPECT_TRUE(said.empty());
        }
    }
}

// A process killed in the middle of a recording, with no chance to finish the file, leaves
// one that plays up to near where the show was: headless, at most a second of frames waits
// for the encoders and a second more for the container (Matroska's cluster, MP4's fragment);
// H.264 holds back up to (lanes + 1) runs of 140 frames. The kill comes as soon as the last
// frame has been handed over.
TEST_F(VideoRecorderTest, AKilledRecordingPlaysUpToWithinItsBoundOfTheKill) {
    const struct {
        const char* extension;
        int frames;  // handed over before the kill
        int bound;   // frames that may be lost: on three threads, one FFV1 lane or two x264 ones
    } cases[] = {
        {".mkv", 400, 70 + 70 + 4},
        {".mp4", 700, 3 * 140 + 70 + 4},
    };
    for (const auto& c : cases) {
        const std::string path = base.string() + c.extension;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            auto* recorder = new VideoRecorder(Settings(path, 320, 240));
            Feed(*recorder, c.frames, 0);
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const DecodedVideo video = DecodeVideo(path, false);
        ASSERT_TRUE(video.opened) << c.extension;
        EXPECT_GE(video.pts.size(), static_cast<size_t>(c.frames - c.bound)) << c.extension;
    }
}

// What cannot be written is said in one sentence, and a full disk stops the recording with
// the disk's own reason.
TEST_F(VideoRecorderTest, SaysWhyAFileCannotBeWritten) {
    const fs::path full = base.string() + ".mkv";
    fs::create_symlink("/dev/full", full);
    const std::string taken = base.string() + ".mp4";
    VideoRecorder first(Settings(taken, 320, 240));
    // Under a folder of this test's own that is never made.
    const std::string missing = base.string() + ".missing/show.mkv";
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {missing, missing + ": No such file or directory"},
        {full.string(), "No space left on device"},
        {taken, "is being written by another run of intro"},
    };
    for (const auto& c : cases) {
        VideoRecorder recorder(Settings(c.path, 320, 240));
        for (uint64_t n = 0; n < 200 && recorder.Failure().empty(); ++n)
            recorder.TakeFrame(*MakeFrame(n));
        recorder.Finish();
        EXPECT_NE(recorder.Failure().find(c.says), std::string::npos) << recorder.Failure();
    }
}

// The program as a user runs it. Without a card the recording's sound is silence as long as
// its pictures, and the WAV file is silence as long as the show.
TEST_F(VideoRecorderTest, WithoutACardTheSoundIsSilenceAsLongAsTheShow) {
    const std::string video = base.string() + ".mkv", wav = base.string() + ".wav";
    const auto run = testing_support::RunProgram({"--headless", "--no-gus-card", "--keys", "n",
                                                  "--seed", "1", "--frames", "0-99", "--record",
                                                  video, "--record-size", "320x240", "--wav", wav});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const DecodedVideo decoded = DecodeVideo(video, false);
    ASSERT_EQ(decoded.pts.size(), 100u);
    EXPECT_NEAR(static_cast<double>(decoded.left.size()), 100 * kRefresh / 1e9 * 48000, 1.0);
    EXPECT_EQ(decoded.left[Peak(decoded.left)], 0);
    // 44 bytes of header, then 4 bytes a frame, every one of them 0: the show runs a little
    // over two minutes.
    const std::string bytes = testing_support::TakeFile(wav);
    ASSERT_GT(bytes.size(), 44u);
    const double seconds = static_cast<double>(bytes.size() - 44) / 4 / 48000;
    EXPECT_GT(seconds, 130);
    EXPECT_LT(seconds, 150);
    const size_t sound = bytes.find_first_not_of('\0', 44);
    EXPECT_EQ(sound, std::string::npos) << "a sample not 0 at byte " << sound;
}

// The file says what made it, in both containers: the program, the show's seed and keys,
// the command line and the codecs' settings.
TEST_F(VideoRecorderTest, TheFileSaysWhatMadeIt) {
    for (const char* extension : {".mkv", ".mp4"}) {
        const std::string video = base.string() + extension;
        const auto run = testing_support::RunProgram(
            {"--headless", "--keys", "y25", "--seed", "1", "--type-interval", "600", "--frames",
             "0-9", "--record", video, "--record-size", "320x240"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const auto tags = DecodeVideo(video, false).tags;
        auto tag = [&](const std::string& name) {
            const auto found = tags.find(name);
            return found == tags.end() ? std::string("(none)") : found->second;
        };
        EXPECT_EQ(tag("title"), "intro, seed 1, keys y25") << extension;
        EXPECT_EQ(tag("version").rfind("intro ", 0), 0u) << tag("version");
        EXPECT_EQ(tag("seed"), "1");
        EXPECT_EQ(tag("keys"), "y25");
        EXPECT_EQ(tag("type_interval"), "600 ms");
        EXPECT_NE(tag("command_line").find("--type-interval 600 --frames 0-9 --record " + video),
                  std::string::npos)
            << tag("command_line");
        EXPECT_NE(tag("encoder_settings").find(extension == std::string(".mkv") ? "FFV1" : "x264"),
                  std::string::npos)
            << tag("encoder_settings");
    }
}

// Each effect is a chapter, named as --list-effects names it, from the time of its first
// frame (as --timeline gives it) to the next one's, the last to the end of the file; the file
// before the first effect is the questions'. A player reads them in both containers.
TEST_F(VideoRecorderTest, EachEffectIsAChapterFromItsFirstFrame) {
    // The questions and the walk's start; the walk's end and the logo's start.
    const struct {
        const char* frames;
        const char* before;  // the chapter the file starts in
        const char* effect;  // the one that begins within it
    } cases[] = {{"0-20", "questions", "maze-walk"}, {"2380-2400", "maze-walk", "logo-reveal"}};
    for (const auto& c : cases) {
        for (const char* extension : {".mkv", ".mp4"}) {
            const std::string video = base.string() + extension;
            const auto run = testing_support::RunProgram(
                {"--headless", "--keys", "y25", "--seed", "1", "--frames", c.frames, "--timeline",
                 "--record", video, "--record-size", "320x240"});
            ASSERT_EQ(run.exit_code, 0) << run.err;
            std::map<std::string, uint64_t> first;
            std::istringstream timeline(run.out.substr(run.out.find("maze-walk")));
            for (std::string name; timeline >> name;) {
                uint64_t from = 0, to = 0;
                timeline >> from >> to;
                first[name] = from;
            }
            const uint64_t range_start = std::stoull(c.frames);
            const DecodedVideo decoded = DecodeVideo(video, false);
            EXPECT_EQ(decoded.streams, 2) << extension;
            ASSERT_EQ(decoded.chapters.size(), 2u) << extension << " " << c.frames;
            const double begins = static_cast<double>(decoded.pts[first[c.effect] - range_start]) *
                                  av_q2d(decoded.picture_time_base);
            const struct {
                const char* title;
                double start, end;
            } expected[] = {{c.before, 0, begins}, {c.effect, begins, decoded.PictureSeconds()}};
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_EQ(decoded.chapters[i].title, expected[i].title) << extension;
                // Both containers keep chapter times in milliseconds.
                EXPECT_NEAR(decoded.chapters[i].start, expected[i].start, 0.001) << extension;
                EXPECT_NEAR(decoded.chapters[i].end, expected[i].end, 0.001) << extension;
            }
        }
    }
}

// --for-video-site as a user gives it: 60 frames a second, the questions at their pace and the
// last answer held, the file's tags saying so, and the sound of an .mp4 raised 4.6 dB against
// the same run without the hold and the gain.
TEST_F(VideoRecorderTest, ForAVideoSiteTheFileIsAtSixtyWithTheAnswerHeldAndLouder) {
    const std::string site = base.string() + ".mp4", plain = base.string() + "-plain.mp4";
    const std::vector<std::string> common = {"--headless", "--keys", "y25",           "--seed", "1",
                                             "--frames",   "0-800",  "--record-size", "320x240"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    auto run = testing_support::RunProgram(with({"--record", site, "--for-video-site"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    run = testing_support::RunProgram(
        with({"--record", plain, "--record-rate", "60", "--type-interval", "1200"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const DecodedVideo held = DecodeVideo(site, false), without = DecodeVideo(plain, false);
    fs::remove(plain);
    // The MP4's clock is a multiple of 60 Hz.
    EXPECT_EQ(held.picture_time_base.den % (60 * held.picture_time_base.num), 0);
    const std::string made_for = held.tags.count("made_for") ? held.tags.at("made_for") : "";
    EXPECT_NE(made_for.find("held 1 s longer"), std::string::npos) << made_for;
    EXPECT_EQ(held.tags.at("type_interval"), "1200 ms");
    // A second more of the file: 60 steps of the same screen.
    EXPECT_EQ(held.pts.size(), without.pts.size() + 60);
    // The same music, 4.6 dB louder: its energy 2.88 times as much, give or take the coding.
    double energy_held = 0, energy_without = 0;
    for (const int16_t s : held.left)
        energy_held += static_cast<double>(s) * s;
    for (const int16_t s : without.left)
        energy_without += static_cast<double>(s) * s;
    ASSERT_GT(energy_without, 0);
    EXPECT_NEAR(10 * std::log10(energy_held / energy_without), 4.6, 0.2);
}

// --louder: the masters too, --wav and the lossless .mkv, each sample the card's raised by the
// same 4.6 dB (1.698 times, to the nearest); without it they keep the card's own level.
TEST_F(VideoRecorderTest, LouderRaisesTheMastersEachSampleByTheSameGain) {
    const std::string video = base.string() + ".mkv", wav = base.string() + ".wav";
    const std::string plain_video = base.string() + "-plain.mkv",
                      plain_wav = base.string() + "-plain.wav";
    const std::vector<std::string> common = {"--headless", "--keys",   "y25",  "--seed",
                                             "1",          "--frames", "0-600"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    ASSERT_EQ(
        testing_support::RunProgram(with({"--record", video, "--wav", wav, "--louder"})).exit_code,
        0);
    ASSERT_EQ(
        testing_support::RunProgram(with({"--record", plain_video, "--wav", plain_wav})).exit_code,
        0);
    const DecodedVideo raised = DecodeVideo(video, false), card = DecodeVideo(plain_video, false);
    EXPECT_EQ(raised.tags.at("sound_level"), "raised 4.6 dB from the card's own");
    EXPECT_EQ(card.tags.count("sound_level"), 0u);
    const std::string raised_wav = testing_support::TakeFile(wav),
                      card_wav = testing_support::TakeFile(plain_wav);
    fs::remove(plain_video);
    ASSERT_EQ(raised.left.size(), card.left.size());
    ASSERT_EQ(raised_wav.size(), card_wav.size());
    const double gain = std::pow(10.0, 4.6 / 20);
    size_t heard = 0;
    for (size_t i = 0; i < card.left.size(); ++i) {
        ASSERT_NEAR(raised.left[i], card.left[i] * gain, 1.0) << i;
        heard += card.left[i] != 0;
    }
    EXPECT_GT(heard, 48000u);  // the music had begun
    for (size_t at = 44; at + 1 < card_wav.size(); at += 2) {
        const auto sample = [](const std::string& bytes, size_t i) {
            return static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                        static_cast<uint8_t>(bytes[i + 1]) << 8);
        };
        ASSERT_NEAR(sample(raised_wav, at), sample(card_wav, at) * gain, 1.0) << at;
    }
}

// A stop signal in the middle ends the run with its code and a finished file: the sound
// as long as the pictures.
TEST_F(VideoRecorderTest, AStopSignalLeavesAFinishedFile) {
    const std::string video = base.string() + ".mp4";
    const auto run = testing_support::RunProgram(
        {"--headless", "--keys", "y25", "--seed", "1", "--record", video, "--record-size",
         "640x480"},
        {}, std::chrono::seconds(60), [&](pid_t child) {
            // Until the first fragment is on the disk.
            for (int i = 0; i < 200 && (!fs::exists(video) || fs::file_size(video) < 100'000); ++i)
                usleep(50'000);
            kill(child, SIGTERM);
        });
    EXPECT_EQ(run.exit_code, 143) << run.err;
    const DecodedVideo decoded = DecodeVideo(video, false);
    ASSERT_GE(decoded.pts.size(), 70u);
    EXPECT_NEAR(static_cast<double>(decoded.SoundEnd()), decoded.PictureSeconds() * 48000, 1024);
}

}  // namespace
}  // namespace host
