// The list of recorders: made from the options in their order, none of them started when one
// cannot be, and fed as one; the hash lines cover the range only.
#include "host/app/recorders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/record/hash_recorder.h"
#include "host/record/stems_recorder.h"
#include "host/record/wav_recorder.h"
#include "host/shared/frame_hash.h"
#include "support/intro_process.h"

#include <fcntl.h>
#include <sys/file.h>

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

// A run that cannot start, whatever output stops it and in whatever order the outputs come,
// leaves every file that was there byte for byte as it was, and none that was not.
TEST_F(RecordersTest, ARunThatCannotStartLeavesEveryFileAsItWas) {
    const std::string d = dir.string();
    const std::string blocked = d + "/blocked";  // a file: nothing can be made under it
    std::ofstream(blocked) << "x";
    const fs::path program_alone = dir / "alone" / "intro";  // no video module beside it
    fs::create_directories(program_alone.parent_path());
    fs::copy_file(INTRO_PROGRAM, program_alone);
    std::vector<std::string> stems;
    for (int v = 0; v < StemsRecorder::kVoices; ++v)
        stems.push_back(StemsRecorder::VoicePath(d + "/stems", v));
    stems.push_back(StemsRecorder::MixPath(d + "/stems"));
    // Held by "another run" throughout.
    std::ofstream(d + "/locked.csv") << "another run's";
    const int other_run = open((d + "/locked.csv").c_str(), O_RDONLY);
    fs::create_symlink(d + "/target.wav", d + "/link.wav");
    ASSERT_EQ(flock(other_run, LOCK_EX), 0);

    const struct {
        std::vector<std::string> outputs;
        std::vector<std::string> existing = {};  // made before the run, with bytes of its own
        std::vector<std::string> absent = {};    // must not be there after it
        std::string program = INTRO_PROGRAM;
        bool window = false;
        const char* display = nullptr;  // a window run's DISPLAY; none when null
    } cases[] = {
        {.outputs = {"--wav", d + "/keep.wav", "--record", blocked + "/x.mkv"},
         .existing = {d + "/keep.wav"}},
        {.outputs = {"--record", d + "/keep.mp4", "--contact-sheet", blocked + "/x.png"},
         .existing = {d + "/keep.mp4"}},
        {.outputs = {"--stems", d + "/stems", "--positions", blocked + "/p.csv"},
         .existing = stems},
        {.outputs = {"--positions", d + "/keep.csv", "--png", blocked + "/frames"},
         .existing = {d + "/keep.csv"}},
        {.outputs = {"--contact-sheet", d + "/keep.png", "--stems", blocked + "/stems"},
         .existing = {d + "/keep.png"}},
        {.outputs = {"--wav", d + "/keep.wav", "--positions", d + "/locked.csv"},
         .existing = {d + "/keep.wav"}},
        // A link to a file not made yet is followed; the file made through it goes again.
        {.outputs = {"--wav", d + "/link.wav", "--positions", blocked + "/p.csv"},
         .absent = {d + "/target.wav"}},
        // What the run would have made is gone again: files and folders.
        {.outputs = {"--wav", d + "/new.wav", "--stems", d + "/new/stems", "--png", d + "/frames",
                     "--positions", blocked + "/p.csv"},
         .absent = {d + "/new.wav", d + "/new", d + "/frames"}},
        // No video module: the files named before and after --record, and its own.
        {.outputs = {"--wav", d + "/keep.wav", "--record", d + "/keep.mkv", "--positions",
                     d + "/keep.csv"},
         .existing = {d + "/keep.wav", d + "/keep.mkv", d + "/keep.csv"},
         .program = program_alone.string()},
        // A window run with no display to open it on.
        {.outputs = {"--wav", d + "/keep.wav", "--stems", d + "/stems"},
         .existing = stems,
         .window = true},
        // And with one whose server is not there.
        {.outputs = {"--wav", d + "/keep.wav", "--stems", d + "/stems"},
         .existing = stems,
         .window = true,
         .display = ":59371"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--keys", "y25", "--seed", "1"};
        if (!c.window) args.push_back("--headless");
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        std::vector<std::string> bytes;
        for (const std::string& path : c.existing) {
            fs::create_directories(fs::path(path).parent_path());
            bytes.push_back("the user's own " + path);
            std::ofstream(path, std::ios::binary) << bytes.back();
        }
        const testing_support::ProgramRun run =
            testing_support::RunProgramFile(c.program, args, [&] {
                unsetenv("WAYLAND_DISPLAY");
                if (c.display)
                    setenv("DISPLAY", c.display, 1);
                else
                    unsetenv("DISPLAY");
            });
        EXPECT_EQ(run.exit_code, 1) << c.outputs[1] << run.err;
        EXPECT_NE(run.err.find("intro: "), std::string::npos) << c.outputs[1];
        for (size_t i = 0; i < c.existing.size(); ++i)
            EXPECT_EQ(testing_support::ReadFile(c.existing[i]), bytes[i])
                << c.outputs[1] << run.err;
        for (const std::string& path : c.absent)
            EXPECT_FALSE(fs::exists(path)) << path << " is left after " << run.err;
        EXPECT_EQ(testing_support::ReadFile(d + "/locked.csv"), "another run's");
    }
    close(other_run);
    EXPECT_TRUE(fs::is_symlink(d + "/link.wav"));
    const testing_support::ProgramRun through_link = testing_support::RunProgram(
        {"--headless", "--keys", "n", "--from", "closing-screens", "--wav", d + "/link.wav"});
    EXPECT_EQ(through_link.exit_code, 0) << through_link.err;
    EXPECT_GT(fs::file_size(d + "/target.wav"), 44u);
}

// Writes down each call it takes, after its name, into a log shared with the others.
class LoggingRecorder : public Recorder {
  public:
    LoggingRecorder(std::string name, std::string& log, std::string failure = "",
                    bool wants_picture = false, bool keeps_voices = false)
        : name_(std::move(name)),
          log_(log),
          failure_(std::move(failure)),
          wants_picture_(wants_picture),
          keeps_voices_(keeps_voices) {}
    void TakeFrame(const pc::Frame& frame) override {
        Log("frame " + std::to_string(frame.number));
    }
    bool WantsPicture(uint64_t) const override { return wants_picture_; }
    void TakeSamples(const AudioBlock& block) override {
        Log("samples " + std::to_string(block.frames));
    }
    void SkipSamples(const AudioBlock& block) override {
        Log("skip " + std::to_string(block.frames));
    }
    void TakeCut(pc::Time at, pc::Time length) override {
        Log("cut " + std::to_string(at) + "+" + std::to_string(length));
    }
    bool KeepsVoices() const override { return keeps_voices_; }
    void TakeEffectMark(std::string_view name, bool begin, uint64_t frame) override {
        Log(std::string(name) + (begin ? " begins at " : " ends at ") + std::to_string(frame));
    }
    void TakeSongPosition(const pc::SongPosition& position) override {
        Log("order " + std::to_string(position.order));
    }
    void Finish() override { Log("finish"); }
    std::string Failure() const override { return failure_; }

  private:
    void Log(const std::string& text) { log_ += name_ + ": " + text + "\n"; }
    std::string name_;
    std::string& log_;
    std::string failure_;
    bool wants_picture_;
    bool keeps_voices_;
};

TEST_F(RecordersTest, EachCallReachesEveryRecorderInTheirOrder) {
    std::string log;
    Recorders recorders;
    recorders.Add(std::make_unique<LoggingRecorder>("a", log));
    recorders.Add(std::make_unique<LoggingRecorder>("b", log));
    auto frame = std::make_unique<pc::Frame>();
    frame->number = 7;
    recorders.TakeFrame(*frame);
    recorders.TakeSamples({nullptr, 3, 44100000, 0});
    recorders.SkipSamples({nullptr, 4, 44100000, 0});
    recorders.TakeCut(10, 5);
    recorders.TakeEffectMark("maze", true, 9);
    pc::SongPosition position;
    position.order = 2;
    recorders.TakeSongPosition(position);
    recorders.Finish();
    EXPECT_EQ(log,
              "a: frame 7\nb: frame 7\n"
              "a: samples 3\nb: samples 3\n"
              "a: skip 4\nb: skip 4\n"
              "a: cut 10+5\nb: cut 10+5\n"
              "a: maze begins at 9\nb: maze begins at 9\n"
              "a: order 2\nb: order 2\n"
              "a: finish\nb: finish\n");
}

// What the list answers for all: any one that wants a picture or the voices is enough, and
// the failure told is the first one's in their order.
TEST_F(RecordersTest, AnswersForAllOfThem) {
    std::string log;
    Recorders recorders;
    EXPECT_FALSE(recorders.WantsPicture(0));
    EXPECT_FALSE(recorders.KeepsVoices());
    EXPECT_EQ(recorders.Failure(), "");

    recorders.Add(std::make_unique<LoggingRecorder>("quiet", log));
    recorders.Add(std::make_unique<LoggingRecorder>("first", log, "cannot write a.wav"));
    recorders.Add(
        std::make_unique<LoggingRecorder>("second", log, "cannot write b.png", true, true));
    EXPECT_TRUE(recorders.WantsPicture(0));
    EXPECT_TRUE(recorders.KeepsVoices());
    EXPECT_EQ(recorders.Failure(), "cannot write a.wav");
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

// A second of the card's 44.1 kHz becomes a second at 48 kHz, the filter's tail included, and
// what the card played: a level on the left and another on the right, away from the ends where
// the filter rises and falls.
TEST_F(RecordersTest, WavHoldsTheWholeSoundAt48Kilohertz) {
    const fs::path path = dir / "tone.wav";
    WavRecorder recorder(path.string());
    ASSERT_EQ(recorder.Failure(), "");
    std::vector<int16_t> samples(2 * 44100);
    for (size_t i = 0; i < samples.size(); i += 2) {
        samples[i] = 1000;
        samples[i + 1] = -500;
    }
    recorder.TakeSamples({samples.data(), 44100, 44100000, 0});
    recorder.Finish();
    ASSERT_EQ(recorder.Failure(), "");
    const std::string wav = testing_support::ReadFile(path.string());
    ASSERT_GT(wav.size(), 44u);
    const size_t frames = (wav.size() - 44) / 4;
    EXPECT_NEAR(static_cast<double>(frames), 48000, 1);
    auto sample = [&](size_t frame, int channel) {
        int16_t value = 0;
        std::memcpy(&value, wav.data() + 44 + 4 * frame + 2 * channel, 2);
        return value;
    };
    for (size_t frame = frames / 8; frame < frames - frames / 8; ++frame) {
        ASSERT_NEAR(sample(frame, 0), 1000, 2) << "frame " << frame;
        ASSERT_NEAR(sample(frame, 1), -500, 2) << "frame " << frame;
    }
}

}  // namespace
}  // namespace host
