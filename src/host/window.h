// The SDL2 window: shows frames at 4:3 with sharp scaling, toggles fullscreen, and turns the
// keys pressed in it into BIOS keys. No other file of the program includes SDL's video parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/frame_image.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens a window `scale` times 320 x 240. False with a one-line reason when there is no
    // display to open it on.
    bool Open(int scale, bool fullscreen, std::string& error);

    // Shows `image` stretched to 4:3 (each 320 x 200 pixel 1 x 1.2), nearest-neighbour.
    void Show(const FrameImage& image);

    struct Input {
        std::function<void(uint16_t key)> key;  // a key for the machine's keyboard buffer
        std::function<void()> screenshot;       // F12
        std::function<void()> close;            // the window was closed
    };
    // Handles the events that are waiting, for up to `timeout_ms` if there are none.
    void HandleEvents(const Input& input, int timeout_ms);

  private:
    void ToggleFullscreen();
    void Present();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    std::vector<uint8_t> rgb_;
    bool video_started_ = false;
};

}  // namespace host
