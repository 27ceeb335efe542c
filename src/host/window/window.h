// The window room (src/host/window): what is seen in window mode. It owns the SDL window, the
// three pictures that draw a frame into it (OpenGL shader, SDL renderer, CPU scaler), the
// host's keys and their mapping, fullscreen, the mailbox that hands frames from the machine's
// thread to the main thread, F12's screenshots, F3's study overlay and the X11 error handler.
//
// The SDL2 window: shows frames at 4:3, sharp at any size, toggles fullscreen, and sorts the
// keys pressed in it into host commands and BIOS keys. Only it and the pictures it draws with
// (window_picture.h) include SDL's video parts.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/shared/frame_image.h"
#include "host/shared/scaling.h"
#include "host/window/fullscreen.h"
#include "host/window/key_mapping.h"
#include "host/window/study_overlay.h"
#include "host/window/window_picture.h"

struct SDL_Window;

namespace host {

// "intro", with the states that the user should see after it: "intro (paused, volume 40 %)".
std::string WindowTitle(bool paused, bool muted, int volume);

struct WindowSettings {
    std::optional<int> scale;  // times 320 x 240; unset: the largest up to 3 that fits
    bool fullscreen = false;
    Scaling scaling = Scaling::Sharp;
    Renderer renderer = Renderer::Auto;
    // Asked while Open waits for the window manager to show the window: true ends the wait.
    std::function<bool()> stop_waiting;
};

class Window {
  public:
    static constexpr std::chrono::seconds kShowWithin{5};

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether the environment names a display to open a window on; if not, false with the
    // reason. Quick, so it can come before anything else starts.
    static bool DisplayNamed(std::string& error);
    // DisplayNamed, and for an X display whether its server answers, in a millisecond or
    // so: before a window run replaces any file, since the window opens only as the show
    // starts. The reason, when it does not, is the one Open gives, SDL's own with it.
    static bool DisplayAnswers(std::string& error);
    // Makes the process-wide settings the window goes by (SDL's hints, Mesa's environment).
    // Neither SDL's hints nor the environment may change while another thread reads them, as
    // SDL's audio thread does: called before the sound device opens, and again by Open, which
    // then changes nothing.
    static void PrepareProcess();

    // Opens the window. False with a one-line reason when there is no display to open it
    // on; `notice` gets a line for the user when the scale asked for had to be reduced, and
    // one when the window manager did not show the window within kShowWithin (the run goes
    // on, and the window appears whenever the manager maps it).
    bool Open(const WindowSettings& settings, std::string& error, std::string& notice);

    // Shows `image`, with `overlay`'s lines over it when given (F3), unless that is what the
    // window shows already.
    void Show(const FrameImage& image, const StudyLines* overlay = nullptr);
    // The title: "intro", then any states after it ("paused", "muted").
    void SetTitle(const std::string& title);
    void ToggleFullscreen();
    // The 4:3 picture's size in the window now, in pixels: what F12 saves.
    Size PictureSize() const;
    // What was drawn, for --verbose.
    std::string Report() const;

    struct Input {
        std::function<void(uint16_t key)> key;             // for the machine's keyboard buffer
        std::function<void(HostCommand command)> command;  // a host key, or the close button
    };
    // Handles the events that are waiting, for up to `timeout_ms` if there are none.
    void HandleEvents(const Input& input, int timeout_ms);

  private:
    // Open's steps, in their order.
    bool StartVideo(std::string& error);
    static int ChooseScale(const WindowSettings& settings, std::string& notice);
    bool MakeWindow(int scale, Renderer renderer, std::string& error);
    bool MakePicture(Renderer renderer, std::string& error);
    bool TakeOverlay(const StudyLines* overlay);
    std::optional<PlacedOverlay> PlaceOverlay();
    void Present();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPicture> picture_;
    std::unique_ptr<Fullscreen> fullscreen_;
    Scaling scaling_ = Scaling::Sharp;
    FrameImage last_;  // what the window shows, to skip frames that change nothing
    // F3's lines while it is on, and their pixels as last drawn: at that scale, cut to that
    // room, numbered for the pictures' copies.
    std::optional<StudyLines> overlay_;
    OverlayImage overlay_image_;
    int overlay_scale_ = 0;
    Size overlay_room_;
    uint64_t overlay_version_ = 0;
    bool overlay_stale_ = true;
    bool video_started_ = false;
    uint64_t frames_shown_ = 0, frames_unchanged_ = 0, presents_ = 0;
    // When the window's size last changed, until the picture has been drawn again once it
    // settled: set while a resize may still be under way.
    std::optional<std::chrono::steady_clock::time_point> resized_at_;
};

}  // namespace host
