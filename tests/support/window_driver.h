// Driving the program's window on an X server of the test's own (support/x_server.h), as a
// user does: xdotool's key events through the XTEST extension, the window's size and title read
// back, its pixels held to the frame its Shift+F12 saves.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/shared/scaling.h"
#include "support/intro_process.h"
#include "support/png_pixels.h"
#include "support/scaling_model.h"
#include "support/x_server.h"

namespace testing_support {

inline std::string Capture(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

inline std::string Xdotool(const std::string& display, const std::string& args) {
    return Capture("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null");
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The limits below only end waits for what never comes: every wait is for a condition, so a
// slow machine (two cores, sanitizers, other tests) passes as a fast one does, only later.
inline constexpr auto kLongWait = std::chrono::seconds(60);

// The program's window, once it is mapped; empty if it never comes.
inline std::string FindWindow(const std::string& display) {
    std::string id;
    WaitFor(
        [&] {
            id = Xdotool(display, "search --onlyvisible --name '^intro'");
            if (const size_t end = id.find('\n'); end != std::string::npos) id.resize(end);
            return !id.empty();
        },
        kLongWait);
    return id;
}

inline host::Size WindowSize(const std::string& display, const std::string& id) {
    const std::string shell = Xdotool(display, "getwindowgeometry --shell " + id);
    std::smatch width, height;
    host::Size size;
    if (std::regex_search(shell, width, std::regex("WIDTH=([0-9]+)")) &&
        std::regex_search(shell, height, std::regex("HEIGHT=([0-9]+)"))) {
        size = {std::stoi(width[1]), std::stoi(height[1])};
    }
    return size;
}

// Keys as a keyboard types them, into the window under the pointer (there is no window
// manager to give it the focus).
inline void Press(const std::string& display, const std::string& id, const std::string& keys) {
    Xdotool(display, "mousemove --window " + id + " 10 10");
    Xdotool(display, keys);
}

// Pauses the show with F9 and waits until the window's title says so: from then on the window
// shows no new frame.
inline void Pause(const std::string& display, const std::string& id) {
    Press(display, id, "key F9");
    WaitFor(
        [&] { return Xdotool(display, "getwindowname " + id).find("paused") != std::string::npos; },
        kLongWait);
}

inline size_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<size_t>(size);
}

// In the child, before the program starts.
inline void InWindowOn(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    // Real-time play ahead of whatever else the machine runs (compilers, other tests), so a
    // busy machine does not starve its sound: only root may ask, and elsewhere it plays at
    // the usual priority.
    (void)setpriority(PRIO_PROCESS, 0, -10);
    // In the sanitizer build, memory errors are caught here and leaks by the leak-checked
    // window run (tests/sanitizers): at the exit of a window run on a loaded machine,
    // LeakSanitizer's own tracer has crashed (once in some hundred runs), which would fail
    // these tests for nothing of ours.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

// The same, for the tests whose point is not the sound: SDL's dummy driver stands in for it.
inline void InSilentWindowOn(const std::string& display) {
    InWindowOn(display);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The program in a window on `display`, its sound to SDL's dummy driver and, when `renderer`
// names one, drawn by that renderer of SDL's; `drive` plays the user while it runs.
inline ProgramRun RunInSilentWindow(const std::string& display, const char* renderer,
                                    const std::vector<std::string>& args,
                                    const std::function<void(pid_t)>& drive) {
    return RunProgram(
        args,
        [&] {
            InSilentWindowOn(display);
            if (renderer) setenv("SDL_RENDER_DRIVER", renderer, 1);
        },
        std::chrono::seconds(300), drive);
}

// A case of a test as a user would start it: "SDL_RENDER_DRIVER=software --scale 2".
inline std::string AsStarted(const char* renderer, const std::vector<std::string>& args) {
    std::string started = renderer ? std::string("SDL_RENDER_DRIVER=") + renderer : "";
    for (const std::string& arg : args)
        started += " " + arg;
    return started;
}

inline bool CanRunWindows() {
    return HaveProgram("Xvfb") && HaveProgram("xdotool");
}

// The window's picture for the screenshot `png` (the frame's own pixels) scaled by `scaling` to
// `output`, as RGB; empty when there is no screenshot there.
inline std::vector<uint8_t> PlannedWindow(const std::string& png, host::Size output,
                                          host::Scaling scaling) {
    const PngPixels frame = ReadPngRgb(png);
    if (frame.rgb.empty()) return {};
    const host::Size source{frame.width, frame.height};
    return PlannedPicture(frame.rgb, source, host::PlanScaling(scaling, source, output), output);
}

// Whether two of a picture's colour components are the same up to the rounding of the drivers'
// linear filters.
inline bool AlikeComponents(int a, int b) {
    return std::abs(a - b) <= 3;
}

// Whether the window's pixels are the screenshot `png` scaled by `scaling` for the window's
// size, up to that rounding: "" if so, else how far off.
inline std::string OffPlan(const std::string& png, const WindowPixels& shown,
                           host::Scaling scaling) {
    if (shown.width == 0) return "the window could not be read";
    const std::vector<uint8_t> expected = PlannedWindow(png, {shown.width, shown.height}, scaling);
    if (expected.empty()) return "no screenshot in " + png;
    int most = 0;
    size_t off = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int difference = std::abs(expected[i] - shown.rgb[i]);
        if (!AlikeComponents(expected[i], shown.rgb[i])) ++off;
        most = std::max(most, difference);
    }
    if (off == 0) return "";
    return std::to_string(off) + " of " + std::to_string(expected.size()) +
           " components off, the most by " + std::to_string(most);
}

// The path of the `number`th screenshot once the run's standard error (in `err_path`) says it
// is saved; empty if it never is.
inline std::string SavedScreenshot(const std::string& err_path, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "intro-%04d.png", number);
    const std::regex saved(std::string("saved to ([^\n]+") + name + ")\n");
    std::smatch found;
    std::string err;
    WaitFor([&] { return std::regex_search(err = ReadFile(err_path), found, saved); }, kLongWait);
    return found.empty() ? "" : found[1].str();
}

}  // namespace testing_support
