// F3 in the window for real, under Xvfb and by each way of drawing: the overlay comes over the
// top of the picture from its right, saying what the headless program's --trace says of the frame
// shown (read from the window's pixels in the console font), the rest of the picture untouched; F3
// again takes it away; and F12's screenshots, with it or without it, are the same files, the
// frame's own one the headless program's PNG of that frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "host/shared/console_font.h"
#include "host/shared/scaling.h"
#include "support/intro_process.h"
#include "support/window_driver.h"
#include "support/x_server.h"

namespace {

using host::kConsoleGlyphHeight;
using host::kConsoleGlyphWidth;
using testing_support::AsStarted;
using testing_support::CanRunWindows;
using testing_support::CaptureWindow;
using testing_support::FileSize;
using testing_support::FindWindow;
using testing_support::InSilentWindowOn;
using testing_support::kLongWait;
using testing_support::OffPlan;
using testing_support::Pause;
using testing_support::PlannedWindow;
using testing_support::Press;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunInSilentWindow;
using testing_support::RunProgram;
using testing_support::SavedScreenshot;
using testing_support::TempPath;
using testing_support::WaitFor;
using testing_support::WindowPixels;
using testing_support::Xvfb;

// The overlay as it is to look, in the font's own pixels (times the scale): its lines 16 apart,
// the voices' labels 2 lower, each voice's cell 6 characters wide, and under each label, 2
// lower, a meter 40 long and 5 high.
constexpr int kLine = 16, kVoicesGap = 2, kCell = 6 * 8, kMeterGap = 2, kMeterLength = 40;
// Colours: text white, a stopped voice's grey, a running voice's meter light green and a
// stopped one's grey. The box dims the picture under it to well below any of them.
constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0xAAAAAA, kGreen = 0x55FF55, kMeterGrey = 0x808080;
constexpr int kDimmedAtMost = 110;

struct Point {
    int x = 0, y = 0;
};

const uint8_t* PixelAt(const WindowPixels& shown, int x, int y) {
    return &shown.rgb[static_cast<size_t>(y * shown.width + x) * 3];
}

bool IsColour(const uint8_t* pixel, uint32_t colour) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - static_cast<int>((colour >> (16 - 8 * c)) & 0xFF)) > 8)
            return false;
    return true;
}

// Whether `text` stands in the window at `at`, its glyphs `scale` times the font's size: every
// pixel of a glyph in `colour`, every other one of its cell dimmed.
bool TextAt(const WindowPixels& shown, Point at, const std::string& text, int scale,
            uint32_t colour) {
    const int width = static_cast<int>(text.size()) * kConsoleGlyphWidth * scale;
    const int height = kConsoleGlyphHeight * scale;
    if (at.x < 0 || at.y < 0 || at.x + width > shown.width || at.y + height > shown.height)
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int column = x / scale;
            const uint8_t character = static_cast<uint8_t>(text[column / kConsoleGlyphWidth]);
            const uint8_t bits = host::ConsoleFont[character * kConsoleGlyphHeight + y / scale];
            const uint8_t* pixel = PixelAt(shown, at.x + x, at.y + y);
            if (bits & (0x80 >> (column % kConsoleGlyphWidth))) {
                if (!IsColour(pixel, colour)) return false;
            } else if (*std::max_element(pixel, pixel + 3) > kDimmedAtMost) {
                return false;
            }
        }
    }
    return true;
}

// Where `text` stands in `area`, if it does.
std::optional<Point> FindText(const WindowPixels& shown, host::Rect area, const std::string& text,
                              int scale) {
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (TextAt(shown, {x, y}, text, scale, kWhite)) return Point{x, y};
    return std::nullopt;
}

// The length of the run of `colour` along row `y` from `x`, up to `most`.
int RunOf(const WindowPixels& shown, int x, int y, int most, uint32_t colour) {
    int length = 0;
    while (length < most && IsColour(PixelAt(shown, x + length, y), colour))
        ++length;
    return length;
}

// What the overlay is to say of a frame, worked out from the headless program's trace line for
// it rather than by the code under test.
struct Expected {
    std::string frame, song;
    struct Voice {
        std::string label;
        bool running;
        int level;  // of kMeterLength, as the page's meter shows the volume
    };
    std::vector<Voice> voices;
};

Expected FromTrace(const std::string& line) {
    Expected expected;
    std::smatch m;
    // The time to the microsecond, shown to the millisecond.
    if (std::regex_search(line, m,
                          std::regex(R"re(^\{"frame":([0-9]+),"time":([0-9]+)\.([0-9]{6}),)re"))) {
        const long micro = std::stol(m[2]) * 1000000 + std::stol(m[3]);
        const long milli = (micro + 500) / 1000;
        char time[32];
        std::snprintf(time, sizeof time, "%ld.%03ld", milli / 1000, milli % 1000);
        std::regex_search(line, m, std::regex(R"re("effect":"([^"]*)")re"));
        const std::string effect = m[1].str().empty() ? "before the show" : m[1].str();
        std::smatch frame;
        std::regex_search(line, frame, std::regex(R"re(^\{"frame":([0-9]+))re"));
        expected.frame = "frame " + frame[1].str() + "  " + time + " s  " + effect;
    }
    if (std::regex_search(
            line, m,
            std::regex(
                R"re("song":\{"order":([0-9]+),"pattern":([0-9]+),"row":([0-9]+),"tick":([0-9]+)\})re"))) {
        expected.song = "order " + m[1].str() + "  pattern " + m[2].str() + "  row " + m[3].str() +
                        "  tick " + m[4].str();
    }
    const std::regex voice(
        R"re(\{"voice":([0-9]),"running":(true|false),"note":(null|"([^"]*)"),"frequency":[0-9.]+,"volume":([0-9]+),)re");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), voice);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& v = *it;
        const double fraction = 1 + (std::stod(v[5]) - 4095) / 256 * 6.02 / 48;
        expected.voices.push_back(
            {v[1].str() + " " + (v[3] == "null" ? std::string("---") : v[4].str()), v[2] == "true",
             static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kMeterLength))});
    }
    return expected;
}

// Where the window's pixels differ from the plan: the smallest rectangle around them.
host::Rect Differing(const WindowPixels& shown, const std::vector<uint8_t>& planned) {
    int left = shown.width, top = shown.height, right = -1, bottom = -1;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const size_t i = static_cast<size_t>(y * shown.width + x) * 3;
            for (size_t c = i; c < i + 3; ++c) {
                if (!testing_support::AlikeComponents(planned[c], shown.rgb[c])) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

TEST(WindowRun, F3ShowsTheStudyOverlayOverThePictureAndLeavesTheScreenshotsAsTheyAre) {
    if (!CanRunWindows()) GTEST_SKIP() << "no Xvfb or xdotool";
    Xvfb server("1920x1080x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const struct {
        std::vector<std::string> args;
        const char* renderer;  // SDL_RENDER_DRIVER, or nullptr
        const char* drawn_by;  // as --verbose names it
        host::Scaling scaling;
        int scale;  // the overlay's: its font's size times this
    } cases[] = {
        // Under Xvfb OpenGL is Mesa's software one: the CPU scales.
        {{"--scale", "3"}, nullptr, "cpu scaling", host::Scaling::Sharp, 1},
        // Whole factors: a 640 x 400 picture between bars, the overlay within it.
        {{"--scale", "2", "--renderer", "opengl", "--scaling", "integer"},
         nullptr,
         "opengl shader",
         host::Scaling::Integer,
         1},
        // The smallest window, which the longest line just fits.
        {{"--scale", "1"}, "software", "software renderer", host::Scaling::Sharp, 1},
        // 960 lines: the font twice its size.
        {{"--scale", "4"}, "opengl", "opengl renderer", host::Scaling::Sharp, 2},
    };
    for (const auto& c : cases) {
        const std::string shots = TempPath("shots"), err_path = TempPath("err"),
                          wav = TempPath("overlay.wav");
        std::vector<std::string> args = {"--seed", "1",         "--keys", "y25", "--volume",
                                         "0",      "--verbose", "--wav",  wav,   "--screenshot-dir",
                                         shots};
        args.insert(args.end(), c.args.begin(), c.args.end());
        WindowPixels off, on, gone;
        std::string shot[4];
        const ProgramRun run = RunInSilentWindow(server.Display(), c.renderer, args, [&](pid_t) {
            std::string id = FindWindow(server.Display());
            if (id.empty()) return;
            // Into the maze, where the music plays; paused there, the picture holds still.
            WaitFor([&] { return FileSize(wav) > 44 + 48000 * 4 * 2; }, kLongWait);
            // SDL may have replaced the first window it mapped (window_test.cpp says why).
            id = FindWindow(server.Display());
            if (id.empty()) return;
            Pause(server.Display(), id);
            const auto capture = [&] { return CaptureWindow(server.Display(), std::stoul(id)); };
            Press(server.Display(), id, "key shift+F12");
            shot[0] = SavedScreenshot(err_path, 1);
            Press(server.Display(), id, "key F12");
            shot[1] = SavedScreenshot(err_path, 2);
            // The paused frame drawn, and nothing over it.
            WaitFor([&] { return OffPlan(shot[0], off = capture(), c.scaling).empty(); },
                    kLongWait);
            Press(server.Display(), id, "key F3");
            WaitFor([&] { return !OffPlan(shot[0], on = capture(), c.scaling).empty(); },
                    kLongWait);
            Press(server.Display(), id, "key F12");
            shot[2] = SavedScreenshot(err_path, 3);
            Press(server.Display(), id, "key shift+F12");
            shot[3] = SavedScreenshot(err_path, 4);
            Press(server.Display(), id, "key F3");
            WaitFor([&] { return OffPlan(shot[0], gone = capture(), c.scaling).empty(); },
                    kLongWait);
            Press(server.Display(), id, "key F10");
        });
        std::filesystem::remove(wav);
        SCOPED_TRACE(AsStarted(c.renderer, c.args));
        EXPECT_FALSE(run.timed_out);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.err.find(std::string("window: ") + c.drawn_by + ", "), std::string::npos)
            << run.err;
        for (const std::string& path : shot)
            ASSERT_FALSE(path.empty()) << run.err;

        // The screenshots know nothing of the overlay: the same files with it as without it.
        EXPECT_TRUE(ReadFile(shot[2]) == ReadFile(shot[1])) << "F12's picture as shown changed";
        EXPECT_TRUE(ReadFile(shot[3]) == ReadFile(shot[0])) << "Shift+F12's frame changed";
        EXPECT_EQ(OffPlan(shot[0], off, c.scaling), "");
        EXPECT_EQ(OffPlan(shot[0], gone, c.scaling), "") << "F3 again left the overlay there";

        // The frame shown, headless: its own pixels and its trace line.
        std::smatch number;
        ASSERT_TRUE(std::regex_search(run.err, number, std::regex("screenshot of frame ([0-9]+)")));
        const std::string frames = TempPath("frames"), trace = TempPath("overlay.jsonl");
        std::filesystem::create_directories(frames);
        const ProgramRun headless =
            RunProgram({"--headless", "--keys", "y25", "--seed", "1", "--png", frames, "--frames",
                        number[1], "--trace", trace});
        ASSERT_EQ(headless.exit_code, 0) << headless.err;
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", std::stoi(number[1]));
        EXPECT_TRUE(ReadFile(frames + name) == ReadFile(shot[0]))
            << "frame " << number[1] << " differs from the headless one";
        std::string line;
        std::getline(std::ifstream(trace), line);
        std::filesystem::remove_all(frames);
        std::filesystem::remove(trace);
        const Expected expected = FromTrace(line);
        ASSERT_FALSE(expected.frame.empty()) << line;
        ASSERT_FALSE(expected.song.empty()) << "no music in " << line;
        ASSERT_EQ(expected.voices.size(), 6u) << line;

        // Only the top half of the picture changed, inside its margin of 4, and from the right:
        // at --scale 1 the box is nearly as wide as the picture.
        ASSERT_EQ(on.width, off.width);
        const std::vector<uint8_t> planned =
            PlannedWindow(shot[0], {on.width, on.height}, c.scaling);
        // The maze's frames are mode 13h's.
        const host::Rect picture =
            host::PlanScaling(c.scaling, {320, 200}, {on.width, on.height}).target;
        const int s = c.scale;
        const host::Rect box = Differing(on, planned);
        EXPECT_GT(box.width, 0);
        EXPECT_GE(box.x, picture.x + 4 * s);
        EXPECT_GT(box.x + box.width, picture.x + picture.width / 2);
        EXPECT_LE(box.x + box.width, picture.x + picture.width - 4 * s);
        EXPECT_GE(box.y, picture.y + 4 * s);
        EXPECT_LE(box.y + box.height, picture.y + picture.height / 2);

        // And there it says what the trace says, in the console font at the scale for the size.
        const std::optional<Point> at = FindText(on, box, expected.frame, s);
        ASSERT_TRUE(at.has_value()) << "no \"" << expected.frame << "\" in the window";
        EXPECT_TRUE(TextAt(on, {at->x, at->y + kLine * s}, expected.song, s, kWhite))
            << "no \"" << expected.song << "\" under it";
        for (size_t v = 0; v < expected.voices.size(); ++v) {
            const Expected::Voice& voice = expected.voices[v];
            const Point label{at->x + static_cast<int>(v) * kCell * s,
                              at->y + (2 * kLine + kVoicesGap) * s};
            EXPECT_TRUE(TextAt(on, label, voice.label, s, voice.running ? kWhite : kGrey))
                << "voice " << v << ": no \"" << voice.label << "\" "
                << (voice.running ? "(running)" : "(stopped)");
            const int meter_row = label.y + (kLine + kMeterGap) * s + s;
            const int level = RunOf(on, label.x, meter_row, kMeterLength * s,
                                    voice.running ? kGreen : kMeterGrey);
            EXPECT_NEAR(level, voice.level * s, s) << "voice " << v << "'s meter";
        }
        std::filesystem::remove_all(shots);
    }
}

}  // namespace
