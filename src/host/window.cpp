// SDL2 presentation: the frame uploaded once in the renderer's own pixel format, enlarged by
// whole factors into a render target, and that drawn into the 4:3 rectangle, linearly when
// the last step is not whole. Nothing is drawn unless a frame changed or the window asks.
#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/png_file.h"
#include "pc/keyboard.h"

namespace host {
namespace {

constexpr int kDefaultMaxScale = 3;

bool HasDisplay() {
    // SDL could still find a console framebuffer, but a desktop user without either variable
    // has no window to see, and should hear about --headless rather than SDL's driver list.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The first 32-bit RGB format the renderer takes as it is; the GPU ignores the unused byte.
uint32_t NativeFormat(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            const Uint32 format = info.texture_formats[i];
            if (SDL_BITSPERPIXEL(format) == 24 && SDL_BYTESPERPIXEL(format) == 4 &&
                !SDL_ISPIXELFORMAT_FOURCC(format)) {
                return format;
            }
            if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888) {
                return format;
            }
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

// The largest scale up to `most` whose window fits in `area`.
int FittingScale(const SDL_Rect& area, int most) {
    int scale = most;
    while (scale > 1 && (kAspectWidth * scale > area.w || kAspectHeight * scale > area.h))
        --scale;
    return scale;
}

}  // namespace

std::string WindowTitle(bool paused, bool muted, int volume) {
    std::string states;
    auto add = [&states](const std::string& state) {
        states += (states.empty() ? "" : ", ") + state;
    };
    if (paused) add("paused");
    if (muted) {
        add("muted");
    } else if (volume != 100) {
        add("volume " + std::to_string(volume) + " %");
    }
    return states.empty() ? "intro" : "intro (" + states + ")";
}

Window::~Window() {
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last subsystem out also frees what SDL keeps for all of them (its D-Bus link).
    if (video_started_ && SDL_WasInit(0) == 0) SDL_Quit();
}

bool Window::DisplayNamed(std::string& error) {
    if (HasDisplay()) return true;
    error =
        "no display to open a window on (DISPLAY is not set); run with --headless to play "
        "without a window";
    return false;
}

bool Window::Open(const WindowSettings& settings, std::string& error, std::string& notice) {
    const std::string hint = "; run with --headless to play without a window";
    if (!DisplayNamed(error)) return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With only an X display named, SDL's other drivers have nothing to find, and Wayland's
    // library would say so on stderr in a line of its own.
    if (display && *display && !(wayland && *wayland) && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    // Mesa's software OpenGL (llvmpipe) draws with one thread per core by default; for frames
    // this small, waking them all costs more than they save: a quarter of the window's CPU.
    // A setting of the user's stands, and a GPU's driver never reads it.
    setenv("LP_NUM_THREADS", "1", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = display && *display ? std::string("cannot reach the display ") + display + hint
                                    : std::string("cannot open a window: ") + SDL_GetError() + hint;
        return false;
    }
    video_started_ = true;
    // When the desktop's display cannot be reached SDL falls back to a driver that draws
    // nowhere; unless the user chose it, that is no display at all.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        error = std::string("cannot reach the display ") + (display ? display : "") + hint;
        return false;
    }
    scaling_ = settings.scaling;
    int scale = settings.scale.value_or(kDefaultMaxScale);
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) {
        const int fitting = FittingScale(area, scale);
        if (settings.scale && fitting < scale && !settings.fullscreen) {
            notice = "a --scale " + std::to_string(scale) + " window does not fit the display (" +
                     std::to_string(area.w) + " x " + std::to_string(area.h) + "); using " +
                     std::to_string(fitting);
        }
        if (!settings.fullscreen) scale = fitting;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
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
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        render_targets_ = info.flags & SDL_RENDERER_TARGETTEXTURE;
        renderer_name_ = info.name ? info.name : "";
    }
    pixel_format_ = NativeFormat(renderer_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SDL_StartTextInput();
    return true;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

bool Window::Upload(const FrameImage& image) {
    const Size size{image.width, image.height};
    if (!texture_ || !(size == source_)) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_STREAMING,
                                     size.width, size.height);
        source_ = size;
        last_.indices.clear();
        if (!texture_) return false;
    }
    if (image.dac != last_.dac || last_.indices.empty()) {
        SDL_PixelFormat* format = SDL_AllocFormat(pixel_format_);
        if (!format) return false;
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = &image.dac[static_cast<size_t>(i) * 3];
            colours_[i] = SDL_MapRGB(format, DacTo8(c[0]), DacTo8(c[1]), DacTo8(c[2]));
        }
        SDL_FreeFormat(format);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    // The palette lookup is the one step no GPU path of SDL's takes: a texture of indices.
    for (int y = 0; y < size.height; ++y) {
        const uint8_t* in = &image.indices[static_cast<size_t>(y * size.width)];
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < size.width; ++x)
            out[x] = colours_[in[x]];
    }
    SDL_UnlockTexture(texture_);
    prescale_stale_ = true;
    return true;
}

void Window::Show(const FrameImage& image) {
    if (image.width == last_.width && image.height == last_.height && image.dac == last_.dac &&
        image.indices == last_.indices) {
        ++frames_unchanged_;
        return;
    }
    if (!Upload(image)) return;
    last_ = image;
    ++frames_shown_;
    Present();
}

std::string Window::Report() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return "window: " + renderer_name_ + " renderer, " + std::to_string(width) + " x " +
           std::to_string(height) + ", " + std::to_string(frames_shown_) + " frames drawn, " +
           std::to_string(frames_unchanged_) + " unchanged ones skipped, " +
           std::to_string(presents_) + " presents";
}

void Window::Present() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const ScalingPlan plan = PlanScaling(scaling_, source_, {width, height});
    // Only the bars need black; a picture that fills the window is cleared by being drawn.
    if (!texture_ || !(plan.target == Rect{0, 0, width, height})) SDL_RenderClear(renderer_);
    if (texture_) {
        SDL_Texture* picture = texture_;
        // Whole factors alone (integer scaling) are one nearest-neighbour step; a render target
        // is for the sharp kind, whose linear step must start from the enlarged picture.
        if (plan.linear && !(plan.prescaled == source_) && render_targets_) {
            if (!prescaled_ || !(prescaled_size_ == plan.prescaled)) {
                if (prescaled_) SDL_DestroyTexture(prescaled_);
                prescaled_ = SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_TARGET,
                                               plan.prescaled.width, plan.prescaled.height);
                prescaled_size_ = plan.prescaled;
                prescale_stale_ = true;
            }
            if (prescaled_ && prescale_stale_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
                SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
                SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
                SDL_SetRenderTarget(renderer_, nullptr);
                prescale_stale_ = false;
            }
            if (prescaled_) picture = prescaled_;
        }
        SDL_SetTextureScaleMode(picture, plan.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        const SDL_Rect target{plan.target.x, plan.target.y, plan.target.width, plan.target.height};
        SDL_RenderCopy(renderer_, picture, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
    ++presents_;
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
                input.command(HostCommand::Quit);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Present();
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                // The render target's contents are gone; the frame's own texture stays.
                prescale_stale_ = true;
                Present();
                break;
            case SDL_KEYDOWN: {
                const SDL_Keysym& key = event.key.keysym;
                if (const auto command = HostCommandFor(key.sym, key.mod)) {
                    // Held keys repeat only where repeating makes sense.
                    const bool repeats = *command == HostCommand::Step ||
                                         *command == HostCommand::VolumeDown ||
                                         *command == HostCommand::VolumeUp;
                    if (!event.key.repeat || repeats) input.command(*command);
                } else if (const auto bios_key = BiosKeyFor(key.sym, key.mod)) {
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
