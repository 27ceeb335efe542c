// SDL2 presentation: one streaming texture of the frame's own size, drawn into the largest
// 4:3 rectangle the window holds.
#include "host/window.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>

#include "pc/keyboard.h"

namespace host {
namespace {

// A VGA's 320 x 200 (and 640 x 400 text) fill a 4:3 monitor: 320 x 240 square pixels.
constexpr int kAspectWidth = 320;
constexpr int kAspectHeight = 240;

// BIOS keys (scan code << 8 | ASCII) for the keys that type no text.
std::optional<uint16_t> BiosKeyFor(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 0x1C0D;
        case SDLK_ESCAPE:
            return 0x011B;
        case SDLK_BACKSPACE:
            return 0x0E08;
        case SDLK_TAB:
            return 0x0F09;
        case SDLK_UP:
            return 0x4800;
        case SDLK_DOWN:
            return 0x5000;
        case SDLK_LEFT:
            return 0x4B00;
        case SDLK_RIGHT:
            return 0x4D00;
        case SDLK_HOME:
            return 0x4700;
        case SDLK_END:
            return 0x4F00;
        case SDLK_PAGEUP:
            return 0x4900;
        case SDLK_PAGEDOWN:
            return 0x5100;
        case SDLK_INSERT:
            return 0x5200;
        case SDLK_DELETE:
            return 0x5300;
        default:
            break;
    }
    // F1-F10: scan codes 3Bh-44h, no ASCII.
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) {
        return static_cast<uint16_t>((0x3B + (key.sym - SDLK_F1)) << 8);
    }
    // Ctrl+letter types the control codes 01h-1Ah, for which SDL sends no text.
    if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        const uint16_t scan = pc::KeyForAscii(static_cast<char>(key.sym)) & 0xFF00;
        return static_cast<uint16_t>(scan | (key.sym - SDLK_a + 1));
    }
    return std::nullopt;
}

bool HasDisplay() {
    // SDL could still find a console framebuffer, but a desktop user without either variable
    // has no window to see, and should hear about --headless rather than SDL's driver list.
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("SDL_VIDEODRIVER");
}

}  // namespace

Window::~Window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last subsystem out also frees what SDL keeps for all of them (its D-Bus link).
    if (video_started_ && SDL_WasInit(0) == 0) SDL_Quit();
}

bool Window::Open(int scale, bool fullscreen, std::string& error) {
    const std::string hint = "; run with --headless to play without a window";
    if (!HasDisplay()) {
        error = "no display to open a window on (DISPLAY is not set)" + hint;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError() + hint;
        return false;
    }
    video_started_ = true;
    // When the desktop's display cannot be reached SDL falls back to a driver that draws
    // nowhere; unless the user chose it, that is no display at all.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("cannot reach the display ") + (display ? display : "") + hint;
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kAspectWidth * scale, kAspectHeight * scale, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError() + hint;
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SDL_StartTextInput();
    return true;
}

void Window::Show(const FrameImage& image) {
    if (!texture_ || texture_width_ != image.width || texture_height_ != image.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     image.width, image.height);
        texture_width_ = image.width;
        texture_height_ = image.height;
    }
    if (!texture_) return;
    ToRgb(image, rgb_);
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), image.width * 3);
    Present();
}

void Window::Present() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // The largest 4:3 rectangle in the window, centred; black bars around it.
    SDL_Rect target{0, 0, width, height};
    if (width * kAspectHeight > height * kAspectWidth) {
        target.w = height * kAspectWidth / kAspectHeight;
        target.x = (width - target.w) / 2;
    } else {
        target.h = width * kAspectHeight / kAspectWidth;
        target.y = (height - target.h) / 2;
    }
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void Window::ToggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::HandleEvents(const Input& input, int timeout_ms) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, timeout_ms)) return;
    do {
        switch (event.type) {
            case SDL_QUIT:
                input.close();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Present();
                }
                break;
            case SDL_KEYDOWN: {
                const SDL_Keysym& key = event.key.keysym;
                const bool alt_enter = key.sym == SDLK_RETURN && (key.mod & KMOD_ALT);
                if (key.sym == SDLK_F11 || alt_enter) {
                    if (!event.key.repeat) ToggleFullscreen();
                } else if (key.sym == SDLK_F12) {
                    if (!event.key.repeat) input.screenshot();
                } else if (const auto bios_key = BiosKeyFor(key)) {
                    input.key(*bios_key);
                }
                break;
            }
            case SDL_TEXTINPUT:
                // Printable ASCII only: the PC's keyboard has no keys for the rest.
                for (const char* c = event.text.text; *c; ++c) {
                    if (*c >= 0x20 && *c < 0x7F) input.key(pc::KeyForAscii(*c));
                }
                break;
            default:
                break;
        }
    } while (SDL_PollEvent(&event));
}

}  // namespace host
