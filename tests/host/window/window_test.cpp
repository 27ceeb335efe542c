// The window for real, as a user has it: on an X server of the test's own (Xvfb), answered by
// key events (xdotool, through the XTEST extension as a keyboard would), its size measured,
// its Shift+F12 screenshot (the frame's own pixels) compared with the headless frame of the same
// number, and ended by its keys. The sound test plays through a PulseAudio server of its own.
// Skipped without Xvfb, xdotool or PulseAudio.
#include "host/window/window.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "support/decoded_video.h"
#include "support/intro_process.h"
#include "support/png_pixels.h"
#include "support/pulse_server.h"
#include "support/scaling_model.h"
#include "support/window_driver.h"
#include "support/x_server.h"

namespace {

using testing_support::AsStarted;
using testing_support::CanRunWindows;
using testing_support::DecodedVideo;
using testing_support::DecodeVideo;
using testing_support::FileSize;
using testing_support::FindWindow;
using testing_support::HaveProgram;
using testing_support::InSilentWindowOn;
using testing_support::InWindowOn;
using testing_support::kLongWait;
using testing_support::OffPlan;
using testing_support::Pause;
using testing_support::Press;
using testing_support::ProgramRun;
using testing_support::PulseServer;
using testing_support::ReadFile;
using testing_support::RunInSilentWindow;
using testing_support::RunProgram;
using testing_support::SavedScreenshot;
using testing_support::TempPath;
using testing_support::WaitFor;
using testing_support::WindowSize;
using testing_support::Xdotool;
using testing_support::Xvfb;

uint32_t DataSize(const std::string& wav) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(wav[i])); };
    return byte(40) | byte(41) << 8 | byte(42) << 16 | byte(43) << 24;
}

// On a quiet machine the whole show has none. A loaded one (other builds and tests, their
// disk writes) can hold the machine's thread back past the queue's 30 ms now and then: the
// device keeps its queue 10 ms fuller after each of its first four underruns, so a few come
// while it finds the level it needs, and more than that is a device failing to keep up. The
// sanitizers slow everything several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kUnderrunsAllowed = 8;
#else
constexpr int kUnderrunsAllowed = 4;
#endif
// Gaps the sound server plays when our audio thread is late to refill it, per ten seconds of
// music. A whole show had none or one at a load of 10-17 on 15 cores, but beside compilers a
// ten-second part has had five; a device that feeds the server badly gives dozens (as at 130
// a show on an overloaded machine). The sanitizers slow everything down.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kGapsPerTenSeconds = 10;
#else
constexpr double kGapsPerTenSeconds = 5;
#endif
// How long the machine keeps a thread of the program's priority from running once it is due:
// a thread of the test's own, at that priority, sleeps a millisecond at a time and notes by how
// much it wakes late, the longest of all. The program's audio and machine threads are held
// back as long; past kMostHeldBack the sound's timing is the machine's, not the program's,
// and cannot be judged.
class HeldBack {
  public:
    static constexpr auto kMostHeldBack = std::chrono::milliseconds(10);

    HeldBack()
        : thread_([this] {
              (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
              while (!stop_) {
                  const auto asleep = std::chrono::steady_clock::now();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const auto late =
                      std::chrono::steady_clock::now() - asleep - std::chrono::milliseconds(1);
                  if (late > longest_) longest_ = late;
              }
          }) {}
    ~HeldBack() { Stop(); }

    // Empty when the machine let the program run; else why the timing cannot be judged.
    std::string Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(longest_).count();
        if (longest_ <= kMostHeldBack) return {};
        return "the machine held a thread of the program's priority back " + std::to_string(ms) +
               " ms at once";
    }

  private:
    std::atomic<bool> stop_{false};
    std::chrono::steady_clock::duration longest_{};
    std::thread thread_;
};

TEST(WindowRun, AnswersByKeysPlaysAndItsScreenshotIsTheHeadlessFrame) {
    if (!CanRunWindows()) GTEST_SKIP() << "no Xvfb or xdotool";
    Xvfb server("1920x1080x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const std::string shots = TempPath("shots"), wav = TempPath("window.wav");
    std::filesystem::create_directories(shots);
    const std::string err_path = TempPath("err");  // where RunProgram catches stderr
    std::string shot_line;
    host::Size size;
    const ProgramRun run = RunProgram(
        {"--seed", "1", "--screenshot-dir", shots, "--wav", wav},
        [&] { InSilentWindowOn(server.Display()); }, std::chrono::seconds(300),
        [&](pid_t) {
            const std::string id = FindWindow(server.Display());
            if (id.empty()) return;
            size = WindowSize(server.Display(), id);
            // The three questions, answered as a user would; then a few seconds of the maze.
            Press(server.Display(), id, "type --delay 100 y25");
            WaitFor([&] { return FileSize(wav) > 44 + 48000 * 4 * 3; }, kLongWait);
            // The frame's own pixels, then the picture as shown.
            Press(server.Display(), id, "key shift+F12");
            WaitFor(
                [&] {
                    shot_line = ReadFile(err_path);
                    return shot_line.find("screenshot of frame") != std::string::npos;
                },
                kLongWait);
            Press(server.Display(), id, "key F12");
            WaitFor(
                [&] {
                    shot_line = ReadFile(err_path);
                    return shot_line.find("as shown") != std::string::npos;
                },
                kLongWait);
            Press(server.Display(), id, "key F10");
        });
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The default window on a 1920 x 1080 screen: scale 3.
    EXPECT_EQ(size, (host::Size{960, 720}));
    EXPECT_NE(run.out.find("Irq? (2,3,5,7,11,12,15) 5"), std::string::npos) << run.out;
    // Quitting finishes the files: the WAV's header counts every byte after it.
    const std::string sound = ReadFile(wav);
    std::filesystem::remove(wav);
    ASSERT_GT(sound.size(), 44u + 48000u * 4u * 3u);
    EXPECT_EQ(DataSize(sound), sound.size() - 44);

    // The message stands on a line of its own.
    std::smatch shot;
    ASSERT_TRUE(
        std::regex_search(run.err, shot,
                          std::regex("(?:^|\n)intro: screenshot of frame ([0-9]+), its own "
                                     "320 x 200 pixels, saved to ([^\n]+intro-0001\\.png)\n")))
        << run.err;
    const std::string frame = shot[1];
    const std::string window_png = ReadFile(shot[2]);
    // F12's picture is the window's: 960 x 720.
    std::smatch shown;
    ASSERT_TRUE(
        std::regex_search(run.err, shown,
                          std::regex("(?:^|\n)intro: screenshot of frame [0-9]+, as shown at "
                                     "960 x 720, saved to ([^\n]+intro-0002\\.png)\n")))
        << run.err;
    const testing_support::PngPixels picture = testing_support::ReadPngRgb(shown[1]);
    EXPECT_EQ(picture.width, 960);
    EXPECT_EQ(picture.height, 720);
    const std::string frames = TempPath("frames");
    std::filesystem::create_directories(frames);
    const ProgramRun headless = RunProgram(
        {"--headless", "--keys", "y25", "--seed", "1", "--png", frames, "--frames", frame});
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", std::stoi(frame));
    const std::string headless_png = ReadFile(frames + name);
    std::filesystem::remove_all(frames);
    std::filesystem::remove_all(shots);
    ASSERT_FALSE(headless_png.empty());
    EXPECT_TRUE(window_png == headless_png)
        << "frame " << frame << " differs from the headless one";
}

TEST(WindowRun, FitsTheDisplayAndEndsByItsKeys) {
    if (!CanRunWindows()) GTEST_SKIP() << "no Xvfb or xdotool";
    Xvfb server("1920x1080x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const struct {
        std::vector<std::string> args;
        host::Size size;
        const char* keys;
        int exit_code;
        const char* notice;
    } cases[] = {
        {{}, {960, 720}, "key F10", 0, nullptr},
        {{"--scale", "1"}, {320, 240}, "key ctrl+q", 0, nullptr},
        {{"--scale", "4", "--scaling", "integer"}, {1280, 960}, "key ctrl+c", 130, nullptr},
        // 1600 x 1200 is taller than the screen: the largest that fits instead.
        {{"--scale", "5"}, {1280, 960}, "key F10", 0, "a --scale 5 window does not fit"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--keys", "n", "--volume", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        host::Size size;
        const ProgramRun run = RunProgram(
            args, [&] { InSilentWindowOn(server.Display()); }, std::chrono::seconds(300),
            [&](pid_t) {
                const std::string id = FindWindow(server.Display());
                if (id.empty()) return;
                size = WindowSize(server.Display(), id);
                Press(server.Display(), id, c.keys);
            });
        const std::string shown = c.args.empty() ? "(no options)" : c.args[0] + " " + c.args[1];
        EXPECT_FALSE(run.timed_out) << shown;
        EXPECT_EQ(size, c.size) << shown;
        EXPECT_EQ(run.exit_code, c.exit_code) << shown << ": " << run.err;
        if (c.notice) {
            EXPECT_NE(run.err.find(c.notice), std::string::npos) << run.err;
        }
    }
}

// What the window shows is the frame its Shift+F12 saves, scaled as planned: by OpenGL's shader,
// and by SDL's renderer where the user picks one (as where there is no OpenGL 2). Rounding of the
// drivers' linear filters aside, pixel for pixel.
TEST(WindowRun, ShowsTheFrameScaledAsPlannedByEachWayOfDrawing) {
    if (!CanRunWindows()) GTEST_SKIP() << "no Xvfb or xdotool";
    Xvfb server("1920x1080x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const struct {
        std::vector<std::string> args;
        const char* renderer;  // SDL_RENDER_DRIVER, or nullptr
        const char* drawn_by;  // as --verbose names it
        host::Scaling scaling;
    } cases[] = {
        // Under Xvfb OpenGL is Mesa's software one: the CPU scales.
        {{"--keys", "y25", "--scale", "3"}, nullptr, "cpu scaling", host::Scaling::Sharp},
        {{"--keys", "y25", "--renderer", "cpu", "--scaling", "integer"},
         nullptr,
         "cpu scaling",
         host::Scaling::Integer},
        // The text console, waiting for its first answer.
        {{"--scale", "2"}, nullptr, "cpu scaling", host::Scaling::Sharp},
        {{"--keys", "y25", "--renderer", "opengl"}, nullptr, "opengl shader", host::Scaling::Sharp},
        {{"--keys", "y25", "--renderer", "opengl", "--scaling", "integer"},
         nullptr,
         "opengl shader",
         host::Scaling::Integer},
        {{"--scale", "2", "--renderer", "opengl"}, nullptr, "opengl shader", host::Scaling::Sharp},
        {{"--keys", "y25", "--scale", "3"}, "opengl", "opengl renderer", host::Scaling::Sharp},
        {{"--keys", "y25", "--scale", "2"}, "software", "software renderer", host::Scaling::Sharp},
    };
    for (const auto& c : cases) {
        const std::string shots = TempPath("shots"), err_path = TempPath("err"),
                          wav = TempPath("shown.wav");
        std::vector<std::string> args = {"--seed", "1", "--volume",         "0",  "--verbose",
                                         "--wav",  wav, "--screenshot-dir", shots};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const bool plays = c.args[0] == "--keys";
        testing_support::WindowPixels shown;
        const ProgramRun run = RunInSilentWindow(server.Display(), c.renderer, args, [&](pid_t) {
            std::string id = FindWindow(server.Display());
            if (id.empty()) return;
            // Into the maze (two seconds of its sound written); paused there, the picture
            // holds still to be read.
            if (plays) WaitFor([&] { return FileSize(wav) > 44 + 48000 * 4 * 2; }, kLongWait);
            // Looked up again: for a renderer of SDL's that needs another kind of window,
            // SDL replaces the first window it mapped.
            id = FindWindow(server.Display());
            if (id.empty()) return;
            Pause(server.Display(), id);
            Press(server.Display(), id, "key shift+F12");
            const std::string png = SavedScreenshot(err_path, 1);
            // Until the window has drawn it: the capture that ends the wait is the one
            // compared below.
            WaitFor(
                [&] {
                    shown = testing_support::CaptureWindow(server.Display(), std::stoul(id));
                    return OffPlan(png, shown, c.scaling).empty();
                },
                kLongWait);
            Press(server.Display(), id, "key F10");
        });
        std::filesystem::remove(wav);
        SCOPED_TRACE(AsStarted(c.renderer, c.args));
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.err.find(std::string("window: ") + c.drawn_by + ", "), std::string::npos)
            << run.err;
        std::smatch shot;
        ASSERT_TRUE(std::regex_search(run.err, shot, std::regex("saved to ([^\n]+\\.png)\n")))
            << run.err;
        EXPECT_EQ(OffPlan(shot[1], shown, c.scaling), "");
        std::filesystem::remove_all(shots);
    }
}

host::Rect WindowPlace(const std::string& display, const std::string& id) {
    const std::string shell = Xdotool(display, "getwindowgeometry --shell " + id);
    std::smatch x, y;
    const host::Size size = WindowSize(display, id);
    if (!std::regex_search(shell, x, std::regex("X=(-?[0-9]+)")) ||
        !std::regex_search(shell, y, std::regex("Y=(-?[0-9]+)"))) {
        return {};
    }
    return {std::stoi(x[1]), std::stoi(y[1]), size.width, size.height};
}

// F11 covers the screen with the whole picture between bars, and F11 again brings the window
// back at its size, the picture whole: on a bare X server, where nobody but the program can
// make the window fullscreen, and under a window manager, which does it when asked.
TEST(WindowRun, GoesFullscreenAndBackWithOrWithoutAWindowManager) {
    if (!CanRunWindows()) GTEST_SKIP() << "no Xvfb or xdotool";
    for (const auto& [managed, renderer] :
         {std::pair{false, "auto"}, {false, "opengl"}, {true, "auto"}, {true, "opengl"}}) {
        SCOPED_TRACE(std::string(managed ? "under a window manager" : "on a bare X server") +
                     ", --renderer " + renderer);
        // The cases on a bare server have been judged by now; these two cannot be.
        if (managed && !HaveProgram("openbox"))
            GTEST_SKIP() << "no openbox: fullscreen under a window manager not tried";
        Xvfb server("1920x1080x24");
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        std::unique_ptr<testing_support::WindowManager> manager;
        if (managed) {
            manager = std::make_unique<testing_support::WindowManager>(server.Display());
            ASSERT_TRUE(manager->Ready()) << "openbox did not start";
        }
        const std::string shots = TempPath("shots"), err_path = TempPath("err"),
                          wav = TempPath("fullscreen.wav");
        testing_support::WindowPixels full, windowed;
        host::Rect full_place, windowed_place;
        const ProgramRun run = RunProgram(
            {"--keys", "y25", "--seed", "1", "--volume", "0", "--verbose", "--wav", wav,
             "--screenshot-dir", shots, "--renderer", renderer},
            [&] { InSilentWindowOn(server.Display()); }, std::chrono::seconds(300),
            [&](pid_t) {
                const std::string id = FindWindow(server.Display());
                if (id.empty()) return;
                const auto toggle_and_capture = [&](host::Size size, int screenshot,
                                                    testing_support::WindowPixels& pixels,
                                                    host::Rect& place) {
                    Press(server.Display(), id, "key F11");
                    WaitFor([&] { return WindowSize(server.Display(), id) == size; }, kLongWait);
                    place = WindowPlace(server.Display(), id);
                    Press(server.Display(), id, "key shift+F12");
                    const std::string png = SavedScreenshot(err_path, screenshot);
                    // Until the window has drawn the frame at its new size.
                    WaitFor(
                        [&] {
                            pixels =
                                testing_support::CaptureWindow(server.Display(), std::stoul(id));
                            return OffPlan(png, pixels, host::Scaling::Sharp).empty();
                        },
                        kLongWait);
                };
                // Into the maze, and paused there.
                WaitFor([&] { return FileSize(wav) > 44 + 48000 * 4 * 2; }, kLongWait);
                Pause(server.Display(), id);
                toggle_and_capture({1920, 1080}, 1, full, full_place);
                toggle_and_capture({960, 720}, 2, windowed, windowed_place);
                Press(server.Display(), id, "key F10");
            });
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(full_place, (host::Rect{0, 0, 1920, 1080})) << run.err;
        EXPECT_EQ((host::Size{windowed_place.width, windowed_place.height}),
                  (host::Size{960, 720}));
        EXPECT_TRUE(std::regex_search(run.err, std::regex("window: [a-z ]+, 960 x 720, ")))
            << run.err;
        EXPECT_EQ(OffPlan(shots + "/intro-0001.png", full, host::Scaling::Sharp), "");
        EXPECT_EQ(OffPlan(shots + "/intro-0002.png", windowed, host::Scaling::Sharp), "");
        std::filesystem::remove_all(shots);
        std::filesystem::remove(wav);
    }
}

// The left channel of a WAV file as the program writes it: a 44-byte header, then 16-bit
// stereo.
std::vector<int16_t> WavLeft(const std::string& wav) {
    std::vector<int16_t> left;
    for (size_t i = 44; i + 4 <= wav.size(); i += 4)
        left.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                            static_cast<uint8_t>(wav[i + 1]) << 8));
    return left;
}

double Rms(const std::vector<int16_t>& samples, size_t first, size_t count) {
    double sum = 0;
    for (size_t i = first; i < first + count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// A skip while recording cuts the skipped span out of every file alike: the video's time runs
// on without a gap, its sound goes on under the pictures it belongs to as the WAV's does, and
// the tracks end together.
TEST(WindowRun, ASkipIsCutOutOfTheVideoAsOutOfTheWav) {
    if (!CanRunWindows()) GTEST_SKIP() << "no Xvfb or xdotool";
    Xvfb server("1920x1080x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const std::string video_path = TempPath("skip.mkv"), wav_path = TempPath("skip.wav"),
                      positions_path = TempPath("skip.csv");
    const auto seconds_in_wav = [&] {
        return static_cast<double>(FileSize(wav_path)) / (48000 * 4);
    };
    const ProgramRun run = RunProgram(
        {"--keys", "y25", "--seed", "1", "--from", "rotozoom", "--volume", "0", "--record",
         video_path, "--record-size", "320x240", "--wav", wav_path, "--positions", positions_path},
        [&] { InSilentWindowOn(server.Display()); }, std::chrono::seconds(300),
        [&](pid_t) {
            const std::string id = FindWindow(server.Display());
            if (id.empty()) return;
            WaitFor([&] { return seconds_in_wav() > 2; }, kLongWait);
            Press(server.Display(), id, "key F5");
            const double before = seconds_in_wav();
            WaitFor([&] { return seconds_in_wav() > before + 2; }, kLongWait);
            Press(server.Display(), id, "key F10");
        });
    EXPECT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    // The skip happened: the frame numbers jump once, by more than a second of frames.
    std::ifstream positions(positions_path);
    std::string line;
    std::getline(positions, line);
    int jumps = 0;
    for (long last = -1; std::getline(positions, line);) {
        const long frame = std::stol(line);
        if (last >= 0 && frame - last > 70) ++jumps;
        last = frame;
    }
    EXPECT_EQ(jumps, 1);

    const DecodedVideo video = DecodeVideo(video_path, false);
    const std::vector<int16_t> wav = WavLeft(ReadFile(wav_path));
    std::filesystem::remove(video_path);
    std::filesystem::remove(wav_path);
    std::filesystem::remove(positions_path);
    ASSERT_GT(video.pts.size(), 200u);
    const double tick = av_q2d(video.picture_time_base);
    // No picture is held longer than a frame and the part of one before the effect's first.
    double longest = 0;
    for (size_t i = 1; i < video.pts.size(); ++i)
        longest = std::max(longest, static_cast<double>(video.pts[i] - video.pts[i - 1]) * tick);
    EXPECT_LT(longest, 2.5 / 70);
    const double frame = static_cast<double>(video.pts[1] - video.pts[0]) * tick;
    const double video_seconds =
        static_cast<double>(video.pts.back() - video.pts.front()) * tick + frame;
    EXPECT_NEAR(static_cast<double>(video.left.size()), video_seconds * 48000, 1024);

    // The WAV starts at the effect's first sound, the video at its first frame, a moment
    // later: find that lag in the first half second, then the sound of the two must keep it.
    ASSERT_GT(video.left.size(), 48000u * 3);
    ASSERT_GT(wav.size(), 48000u * 3);
    // Where the WAV has the video's sound from `at`: how many samples later.
    const auto lag_at = [&](size_t at, long around) {
        long best = 0;
        double least = HUGE_VAL;
        for (long l = around - 1000; l < around + 1000; ++l) {
            if (static_cast<long>(at) + l < 0 || at + l + 4800 > wav.size()) continue;
            double error = 0;
            for (size_t i = at; i < at + 4800; ++i)
                error += std::abs(static_cast<double>(wav[i + l]) - video.left[i]);
            if (error < least) least = error, best = l;
        }
        return best;
    };
    const long lag = lag_at(0, 1000);
    ASSERT_GE(lag, 0);
    // After the skip, within a sample: the two files round the cut's moment each their own way.
    EXPECT_LE(std::abs(lag_at(video.left.size() - 48000, lag) - lag), 1);
    EXPECT_NEAR(static_cast<double>(wav.size()),
                static_cast<double>(video.left.size()) + static_cast<double>(lag), 1024);
    constexpr size_t kWindow = 4800;
    int unlike = 0;
    const size_t shift = static_cast<size_t>(lag);
    for (size_t at = 0; at + shift + kWindow <= std::min(video.left.size(), wav.size());
         at += kWindow) {
        const double a = Rms(video.left, at, kWindow), b = Rms(wav, at + shift, kWindow);
        if (std::abs(a - b) > 0.1 * std::max(a, b) + 50) ++unlike;
    }
    EXPECT_EQ(unlike, 0) << "tenths of a second whose sound differs from the WAV's";
}

// 16-bit stereo, interleaved, as raw bytes hold it.
std::vector<int16_t> Interleaved(const std::string& bytes, size_t skip) {
    std::vector<int16_t> samples;
    for (size_t i = skip; i + 2 <= bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                               static_cast<uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

// The stereo frames from the first to the last loud one: where the music plays.
struct Span {
    size_t first = 0, end = 0;
};
Span Loud(const std::vector<int16_t>& samples) {
    constexpr int kLoud = 2000;
    const size_t frames = samples.size() / 2;
    const auto loud = [&](size_t i) { return std::abs(static_cast<int>(samples[2 * i])) > kLoud; };
    Span span;
    while (span.first < frames && !loud(span.first))
        ++span.first;
    span.end = frames;
    while (span.end > span.first && !loud(span.end - 1))
        --span.end;
    return span;
}

// Runs of digital silence in both channels at least `frames` long: what a sound server plays
// when it runs dry (a 2.7 ms block at a time for a null sink). The music has none. Each is
// told by where it begins after the music's first loud frame and how long it lasts.
std::vector<std::string> SilentRuns(const std::vector<int16_t>& samples, Span span, size_t frames) {
    std::vector<std::string> runs;
    size_t run = 0;
    const auto say = [&](size_t end) {
        char where[64];
        std::snprintf(where, sizeof where, "%.3f s in, %.1f ms",
                      static_cast<double>(end - run - span.first) / 48000,
                      static_cast<double>(run) / 48);
        runs.push_back(where);
    };
    for (size_t i = span.first; i < span.end; ++i) {
        if (samples[2 * i] == 0 && samples[2 * i + 1] == 0) {
            ++run;
            continue;
        }
        if (run >= frames) say(i);
        run = 0;
    }
    if (run >= frames) say(span.end);
    return runs;
}

std::string Listed(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : "; ") + item;
    return list;
}

// The left channel's loudness, a tenth of a second at a time, from `first` on.
std::vector<double> Tenths(const std::vector<int16_t>& samples, size_t first, size_t count) {
    std::vector<double> rms;
    for (size_t at = first; at + 4800 <= first + count && 2 * (at + 4800) <= samples.size();
         at += 4800) {
        double sum = 0;
        for (size_t i = at; i < at + 4800; ++i)
            sum += static_cast<double>(samples[2 * i]) * samples[2 * i];
        rms.push_back(std::sqrt(sum / 4800));
    }
    return rms;
}

// Through a real sound server, recorded from before the program starts (as a listener hears
// it): the music from its first note, and no gaps in it. A null sink that is idle wakes only
// every 2 s or so with a recorder attached, so its first request comes late, as a slow device's
// may; the show waits for it rather than lose what it played meanwhile.
TEST(WindowRun, PlaysThroughASoundServerWithoutGapsOrDrops) {
    if (!CanRunWindows() || !HaveProgram("pulseaudio") || !HaveProgram("parec")) {
        GTEST_SKIP() << "no Xvfb, xdotool or PulseAudio";
    }
    Xvfb server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    PulseServer pulse;
    ASSERT_TRUE(pulse.Ready()) << "PulseAudio did not start";
    const std::string recording = TempPath("monitor.raw"), wav_path = TempPath("sound.wav");
    PulseServer::Recording monitor(pulse, recording);
    std::string starved;
    const ProgramRun run = RunProgram(
        {"--keys", "y25", "--seed", "1", "--verbose", "--wav", wav_path},
        [&] {
            InWindowOn(server.Display());
            setenv("PULSE_SERVER", pulse.Server().c_str(), 1);
        },
        std::chrono::seconds(300),
        [&](pid_t) {
            const std::string id = FindWindow(server.Display());
            if (id.empty()) return;
            HeldBack held_back;
            WaitFor([&] { return FileSize(wav_path) > 44 + 48000 * 4 * 12; }, kLongWait);
            starved = held_back.Stop();
            Press(server.Display(), id, "key F10");
        });
    monitor.Stop();
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::smatch figures;
    ASSERT_TRUE(std::regex_search(run.err, figures,
                                  std::regex("sound device: 48000 Hz, ([0-9]+) underruns, ([0-9]+) "
                                             "frames dropped, ([0-9]+) skipped")))
        << run.err;
    EXPECT_LE(std::stoi(figures[1]), kUnderrunsAllowed) << run.err;
    EXPECT_EQ(figures[2].str(), "0") << run.err;
    EXPECT_EQ(figures[3].str(), "0") << run.err;

    const std::vector<int16_t> heard = Interleaved(ReadFile(recording), 0);
    const std::vector<int16_t> wav = Interleaved(ReadFile(wav_path), 44);
    std::filesystem::remove(recording);
    std::filesystem::remove(wav_path);
    const Span music = Loud(heard), written = Loud(wav);
    ASSERT_GT(music.end - music.first, 48000u * 8) << "the music did not reach the server";
    // Heard from its first note: the first seconds sound as the WAV's first seconds do.
    const std::vector<double> a = Tenths(heard, music.first, 48000 * 3),
                              b = Tenths(wav, written.first, 48000 * 3);
    ASSERT_EQ(a.size(), b.size());
    int unlike = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 0.1 * std::max(a[i], b[i]) + 50) ++unlike;
    EXPECT_EQ(unlike, 0) << "tenths of the first 3 s unlike the WAV's: the start was cut";
    // Silent runs of 1.3 ms and more where the WAV has none: not judged where the machine held
    // the program back.
    EXPECT_EQ(Listed(SilentRuns(wav, written, 64)), "");
    const int gaps = static_cast<int>(SilentRuns(heard, music, 64).size());
    RecordProperty("gaps", gaps);
    if (!starved.empty())
        GTEST_SKIP() << starved << ": the " << gaps << " gaps the sound server played not judged";
    EXPECT_LE(gaps, kGapsPerTenSeconds * static_cast<double>(music.end - music.first) / 480000)
        << "gaps the sound server played";
}

// F5 runs the machine unpaced to the next effect, which takes a tenth of a second and more of
// wall time: the speakers go on with the show's sound meanwhile, and the next effect's follows
// it, with no silence at a skip and the device never found empty.
TEST(WindowRun, SkipsToTheNextEffectWithoutASilence) {
    if (!CanRunWindows() || !HaveProgram("pulseaudio") || !HaveProgram("parec")) {
        GTEST_SKIP() << "no Xvfb, xdotool or PulseAudio";
    }
    Xvfb server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    PulseServer pulse;
    ASSERT_TRUE(pulse.Ready()) << "PulseAudio did not start";
    const std::string recording = TempPath("skips.raw"), wav_path = TempPath("skips.wav");
    PulseServer::Recording monitor(pulse, recording);
    std::string starved;
    constexpr int kSkips = 4;
    const ProgramRun run = RunProgram(
        {"--keys", "y25", "--seed", "1", "--verbose", "--wav", wav_path},
        [&] {
            InWindowOn(server.Display());
            setenv("PULSE_SERVER", pulse.Server().c_str(), 1);
        },
        std::chrono::seconds(300),
        [&](pid_t) {
            const std::string id = FindWindow(server.Display());
            if (id.empty()) return;
            // Each skip after two more seconds of sound, so that every one is heard.
            HeldBack held_back;
            for (int skip = 0; skip <= kSkips; ++skip) {
                const uintmax_t next = FileSize(wav_path) + 48000 * 4 * 2;
                WaitFor([&] { return FileSize(wav_path) > next; }, kLongWait);
                if (skip == kSkips) starved = held_back.Stop();
                Press(server.Display(), id, skip < kSkips ? "key F5" : "key F10");
            }
        });
    monitor.Stop();
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::smatch figures;
    ASSERT_TRUE(std::regex_search(run.err, figures,
                                  std::regex("sound device: 48000 Hz, ([0-9]+) underruns")))
        << run.err;
    const std::vector<int16_t> heard = Interleaved(ReadFile(recording), 0);
    std::filesystem::remove(recording);
    std::filesystem::remove(wav_path);
    const Span music = Loud(heard);
    ASSERT_GT(music.end - music.first, 48000u * 2 * kSkips) << "the music did not reach the server";
    // A skip's silence was 5 to 224 ms long; a late audio thread on a busy machine leaves gaps
    // of a millisecond or two.
    const std::vector<std::string> silences = SilentRuns(heard, music, 48000 / 200);
    RecordProperty("silences", static_cast<int>(silences.size()));
    if (!starved.empty()) {
        GTEST_SKIP() << starved << ": the " << figures[1] << " underruns and " << silences.size()
                     << " silences of 5 ms or more not judged";
    }
    EXPECT_LE(std::stoi(figures[1]), kUnderrunsAllowed) << run.err;
    EXPECT_EQ(Listed(silences), "")
        << "silences of 5 ms or more the sound server played: " << run.err;
}

}  // namespace
