// SDL2 presentation: the frame uploaded once to the picture (OpenGL's shader or SDL's
// renderer), which draws it into the 4:3 rectangle. Nothing is drawn unless a frame changed
// or the window asks.
#include "host/window/window.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/window/fullscreen.h"
#include "host/window/renderer_picture.h"
#include "host/window/shader_picture.h"
#include "host/window/surface_picture.h"
#include "host/window/window_manager.h"
#include "pc/keyboard.h"

namespace host {
namespace {

constexpr int kDefaultMaxScale = 3;
// A window manager sizes a window in steps (leaving fullscreen: the size, then the frame, then
// the place), and OpenGL's drawable can follow the window's size a step late: the picture drawn
// at the last size change may be drawn for the size before. Nothing else redraws a paused show,
// so the picture is drawn once more when the size has stood still for kResizeSettled.
constexpr auto kResizeSettled = std::chrono::milliseconds(100);

constexpr const char* kHeadlessHint = "; run with --headless to play without a window";

bool HasDisplay() {
    // SDL could still find a console framebuffer, but a desktop user without either variable
    // has no window to see, and should hear about --headless rather than SDL's driver list.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The largest scale up to `most` whose window fits in `area`.
int FittingScale(const SDL_Rect& area, int most) {
    int scale = most;
    while (scale > 1 && (kAspectWidth * scale > area.w || kAspectHeight * scale > area.h))
        --scale;
    return scale;
}

#if defined(__SANITIZE_ADDRESS__)
// Mesa's drivers keep a few allocations for the life of the process, pointed to from their
// globals, and are unloaded when the display closes at exit: LeakSanitizer then finds those
// allocations unreferenced, in a library it can no longer name, and calls them leaks. Kept
// loaded in the sanitizer build, their globals still point at them.
void KeepGraphicsDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/")) {
                // Only marks the library loaded already: the handle is never closed.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}
#endif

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
    fullscreen_.reset();
    picture_.reset();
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

bool Window::DisplayAnswers(std::string& error) {
    if (!DisplayNamed(error)) return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display || (wayland && *wayland) || std::getenv("SDL_VIDEODRIVER"))
        return true;
    if (::Display* x = XOpenDisplay(nullptr)) {
        XCloseDisplay(x);
        return true;
    }
    // Tried as Open tries it, for its reason in its words.
    std::string notice;
    return Window().Open({}, error, notice);
}

bool Window::Open(const WindowSettings& settings, std::string& error, std::string& notice) {
    if (!DisplayNamed(error) || !StartVideo(error)) return false;
    scaling_ = settings.scaling;
    // A renderer named in SDL_RENDER_DRIVER is SDL's to find.
    Renderer renderer = settings.renderer;
    if (renderer == Renderer::Auto && std::getenv("SDL_RENDER_DRIVER")) renderer = Renderer::Sdl;
    if (!MakeWindow(ChooseScale(settings, notice), renderer, error) ||
        !MakePicture(renderer, error)) {
        return false;
    }
    if (!ShowWindowWithin(window_, kShowWithin, settings.stop_waiting) &&
        !(settings.stop_waiting && settings.stop_waiting())) {
        notice += std::string(notice.empty() ? "" : "\n") +
                  "the window manager did not show the window within " +
                  std::to_string(kShowWithin.count()) +
                  " s; the show goes on, and the window appears when the manager maps it";
    }
    // Made at its windowed size first, so that leaving fullscreen has a size to go back to.
    fullscreen_ = std::make_unique<Fullscreen>(window_);
    if (settings.fullscreen) fullscreen_->Set(true);
    Present();
    SDL_StartTextInput();
#if defined(__SANITIZE_ADDRESS__)
    KeepGraphicsDriversLoaded();
#endif
    return true;
}

void Window::PrepareProcess() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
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
    // Where the CPU scales the frame into the window's framebuffer (surface_picture.cpp), SDL
    // is to give the plain one, not a texture behind it. Only that way of drawing asks SDL
    // for the framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// SDL's video driver: the one for the display named, and never one that draws nowhere
// unless the user chose it.
bool Window::StartVideo(std::string& error) {
    PrepareProcess();
    const char* display = std::getenv("DISPLAY");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // SDL's own reason too: a server refusing us reads differently from one not there.
        error = display && *display
                    ? std::string("cannot reach the display ") + display + " (" + SDL_GetError() +
                          ")" + kHeadlessHint
                    : std::string("cannot open a window: ") + SDL_GetError() + kHeadlessHint;
        return false;
    }
    video_started_ = true;
    // When the desktop's display cannot be reached SDL falls back to a driver that draws
    // nowhere; unless the user chose it, that is no display at all.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        error = std::string("cannot reach the display ") + (display ? display : "") + kHeadlessHint;
        return false;
    }
    return true;
}

// The scale asked for, or the default, reduced to what fits the display; a --scale that
// had to be reduced is said in `notice`, unless the window starts fullscreen.
int Window::ChooseScale(const WindowSettings& settings, std::string& notice) {
    const int scale = settings.scale.value_or(kDefaultMaxScale);
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) return scale;
    const int fitting = FittingScale(area, scale);
    if (settings.scale && fitting < scale && !settings.fullscreen) {
        notice = "a --scale " + std::to_string(scale) + " window does not fit the display (" +
                 std::to_string(area.w) + " x " + std::to_string(area.h) + "); using " +
                 std::to_string(fitting);
    }
    return fitting;
}

// With OpenGL when the picture may be the shader, and without it when OpenGL is not there.
// Hidden: SDL would wait for the window manager to show it without end (window_manager.h).
bool Window::MakeWindow(int scale, Renderer renderer, std::string& error) {
    const bool try_shader = renderer == Renderer::Auto || renderer == Renderer::OpenGl;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (try_shader) {
        // The picture is flat: no depth or stencil buffer to allocate and swap.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    }
    const Size size{kAspectWidth * scale, kAspectHeight * scale};
    window_ = SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, flags | (try_shader ? SDL_WINDOW_OPENGL : 0));
    // No OpenGL at all: a window SDL's renderer can draw into still.
    if (!window_ && try_shader) {
        window_ = SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height, flags);
    }
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError() + kHeadlessHint;
        return false;
    }
    return true;
}

// The first of OpenGL's shader, the CPU's scaler and SDL's renderer that the renderer asked
// for allows and that works here.
bool Window::MakePicture(Renderer renderer, std::string& error) {
    const bool try_shader = renderer == Renderer::Auto || renderer == Renderer::OpenGl;
    std::string why_not;
    if (try_shader && (SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL))
        picture_ = MakeShaderPicture(window_, renderer == Renderer::OpenGl, why_not);
    // OpenGL on the CPU would rasterise every pixel of the window through a shader: scaling
    // the frame ourselves costs a fraction of that.
    if (!picture_ && (renderer == Renderer::Auto || renderer == Renderer::Cpu))
        picture_ = MakeSurfacePicture(window_, why_not);
    if (!picture_) picture_ = MakeRendererPicture(window_, error);
    return picture_ != nullptr;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

Size Window::PictureSize() const {
    Size size;
    SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
    const Rect picture = AspectRect(size);
    return {picture.width, picture.height};
}

void Window::Show(const FrameImage& image, const StudyLines* overlay) {
    const bool overlay_changed = TakeOverlay(overlay);
    const bool picture_changed = !SamePicture(image, last_);
    if (!picture_changed && !overlay_changed) {
        ++frames_unchanged_;
        return;
    }
    if (picture_changed) {
        if (!picture_->Upload(image)) return;
        last_ = image;
        ++frames_shown_;
    }
    Present();
}

// Whether the overlay to show differs from the one shown.
bool Window::TakeOverlay(const StudyLines* overlay) {
    if (!overlay) {
        const bool was_on = overlay_.has_value();
        overlay_.reset();
        return was_on;
    }
    if (overlay_ && *overlay_ == *overlay) return false;
    overlay_ = *overlay;
    overlay_stale_ = true;
    return true;
}

// The overlay over the picture, drawn again when its lines or the picture's size
// changed; none while it is off or there is no picture yet.
std::optional<PlacedOverlay> Window::PlaceOverlay() {
    if (!overlay_ || last_.width == 0) return std::nullopt;
    const Rect picture =
        PlanScaling(scaling_, {last_.width, last_.height}, picture_->OutputSize()).target;
    const int scale = OverlayScale(picture.height);
    const int margin = OverlayMargin(scale);
    const Size room{picture.width - 2 * margin, picture.height - 2 * margin};
    if (overlay_stale_ || scale != overlay_scale_ || !(room == overlay_room_)) {
        DrawStudyOverlay(*overlay_, scale, room, overlay_image_);
        overlay_scale_ = scale;
        overlay_room_ = room;
        ++overlay_version_;
        overlay_stale_ = false;
    }
    if (overlay_image_.pixels.empty()) return std::nullopt;
    // Top right, where the PC's text screens leave room and the effects show the least.
    return PlacedOverlay{&overlay_image_,
                         picture.x + picture.width - margin - overlay_image_.size.width,
                         picture.y + margin, overlay_version_};
}

std::string Window::Report() const {
    const Size size = picture_->OutputSize();
    return "window: " + picture_->Name() + ", " + std::to_string(size.width) + " x " +
           std::to_string(size.height) + ", " + std::to_string(frames_shown_) + " frames drawn, " +
           std::to_string(frames_unchanged_) + " unchanged ones skipped, " +
           std::to_string(presents_) + " presents";
}

void Window::Present() {
    const std::optional<PlacedOverlay> overlay = PlaceOverlay();
    picture_->Present(scaling_, overlay ? &*overlay : nullptr);
    ++presents_;
}

void Window::ToggleFullscreen() {
    fullscreen_->Set(!fullscreen_->On());
}

void Window::HandleEvents(const Input& input, int timeout_ms) {
    if (resized_at_ && std::chrono::steady_clock::now() - *resized_at_ >= kResizeSettled) {
        resized_at_.reset();
        Present();
    }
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
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    resized_at_ = std::chrono::steady_clock::now();
                break;
            case SDL_RENDER_TARGETS_RESET:
                // The render target's contents are gone; the frame's own texture stays.
                picture_->ContentsLost();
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
