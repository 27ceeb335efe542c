// The run's last words: each output by its name with what it holds, told apart by how the run
// ended; and, from the program itself, that they are true of the file left on disk.
#include "host/app/last_line.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

#include "host/console/exit_codes.h"
#include "support/decoded_video.h"
#include "support/intro_process.h"

namespace host {
namespace {

using Kind = Recorder::Written::Kind;
constexpr pc::Time kSecond = pc::kNanosecondsPerSecond;

const std::vector<Recorder::Written> kOutputs = {
    {"show.mp4", Kind::Video, 9610, 137'100'000'000, 252'300'000, true},
    {"frames/", Kind::Frames, 9610, 0, 518'000'000, false},
    {"show.wav", Kind::Sound, 0, 137 * kSecond + kSecond / 2, 26'323'244, false},
    {"sheet.png", Kind::Sheet, 48, 0, 1'450'000, false},
};

TEST(LastLines, SayWhatEachOutputHoldsByHowTheRunEnded) {
    EXPECT_EQ(LastLines(RunEnd::Finished, 9609, kOutputs, 14.94),
              (std::vector<std::string>{
                  "wrote show.mp4: 9,610 frames, 2:17 of show, 252 MB in 14.9 s",
                  "wrote frames/: 9,610 frames, 518 MB in 14.9 s",
                  "wrote show.wav: 2:17 of sound, 26 MB in 14.9 s",
                  "wrote sheet.png: a sheet of 48 frames, 1.4 MB in 14.9 s",
              }));
    // Cut short, a video is as long as the show was when it stopped, and plays.
    const std::vector<Recorder::Written> stopped = {
        {"show.mp4", Kind::Video, 4992, 71'200'000'000, 130'000'000, true},
        {"show.wav", Kind::Sound, 0, 71 * kSecond, 13'000'000, false},
    };
    EXPECT_EQ(LastLines(RunEnd::Stopped, 4991, stopped, 7.0),
              (std::vector<std::string>{"stopped at frame 4,991: show.mp4 holds 1:11 of the show "
                                        "and plays; show.wav holds 1:11 of sound"}));
    // After a failure's own sentence: what is left, and that a file which no player opens
    // does not play.
    const std::vector<Recorder::Written> failed = {
        {"show.mkv", Kind::Video, 1, 14'000'000, 30'000, false},
        {"frames/", Kind::Frames, 1, 0, 2'000, false},
    };
    EXPECT_EQ(LastLines(RunEnd::Failed, 9, failed, 1.0),
              (std::vector<std::string>{"left on disk: show.mkv holds 0:00 of the show; frames/ "
                                        "holds 1 frame"}));
    // Nothing written, nothing to say.
    for (const RunEnd end : {RunEnd::Finished, RunEnd::Stopped, RunEnd::Failed})
        EXPECT_TRUE(LastLines(end, 100, {}, 1.0).empty());
}

// The last line names what a player then finds in the file: all the frames of a finished
// recording, and as much of the show as the file holds after a stop.
TEST(LastLines, AreTrueOfTheFileLeftOnDisk) {
    const std::string video = testing_support::TempPath("last-line.mkv");
    testing_support::ProgramRun run = testing_support::RunProgram(
        {"--headless", "--keys", "y25", "--seed", "1", "--frames", "100-110", "--record", video});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(run.err, match,
                          std::regex("intro: wrote " + video +
                                     R"(: 11 frames, 0:00 of show, \d+ KB in [0-9.]+ s\n$)")))
        << run.err;
    EXPECT_EQ(testing_support::DecodeVideo(video, false).pts.size(), 11u);

    // Stopped once the file has taken some seconds of the show: a signal that a user sends.
    run = testing_support::RunProgram(
        {"--headless", "--keys", "y25", "--seed", "1", "--record", video}, {},
        std::chrono::seconds(120), [&](pid_t child) {
            // Bounded, so that a run that ended on its own is not waited for without end.
            std::error_code ec;
            for (int i = 0; i < 20000 && (std::filesystem::file_size(video, ec) < 40'000'000 || ec);
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            kill(child, SIGINT);
        });
    ASSERT_EQ(run.exit_code, kExitSignalBase + SIGINT) << run.err;
    ASSERT_TRUE(std::regex_search(run.err, match,
                                  std::regex("intro: stopped at frame ([0-9,]+): " + video +
                                             R"( holds (\d+):(\d\d) of the show and plays\n$)")))
        << run.err;
    const testing_support::DecodedVideo decoded = testing_support::DecodeVideo(video, false);
    const int said = std::stoi(match[2]) * 60 + std::stoi(match[3]);
    EXPECT_EQ(static_cast<int>(decoded.PictureSeconds()), said);

    // A disk that fills: below the failure's own sentence, what is left of the file, which
    // plays up to where the disk took no more.
    run = testing_support::RunProgram(
        {"--headless", "--keys", "y25", "--seed", "1", "--record", video}, [] {
            signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {30'000'000, 30'000'000};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    ASSERT_EQ(run.exit_code, kExitFailure) << run.err;
    ASSERT_TRUE(std::regex_search(
        run.err, match,
        std::regex("intro: cannot write " + video + ": the disk took no more.*\n" +
                   "intro: left on disk: " + video +
                   R"( holds (\d+):(\d\d) of the show and plays\n$)")))
        << run.err;
    const int left = std::stoi(match[1]) * 60 + std::stoi(match[2]);
    EXPECT_GT(left, 0);
    EXPECT_EQ(static_cast<int>(testing_support::DecodeVideo(video, false).PictureSeconds()), left);
    std::filesystem::remove(video);
}

}  // namespace
}  // namespace host
