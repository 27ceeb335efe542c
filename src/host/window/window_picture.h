// What draws the frame into the window: OpenGL with a shader of our own where the system has
// it, SDL's renderer otherwise. Both turn palette indices into colours the same way, here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/shared/frame_image.h"
#include "host/shared/scaling.h"
#include "host/window/study_overlay.h"

struct SDL_Window;

namespace host {

// How the window draws its picture (--renderer).
enum class Renderer {
    Auto,    // OpenGL on a GPU, the CPU where OpenGL is software, else SDL's renderer
    OpenGl,  // our shader, even on software OpenGL
    Cpu,     // our own scaling into the window's framebuffer
    Sdl,     // SDL's renderer (SDL_RENDER_DRIVER picks which of them)
};

// "auto", "opengl", "cpu", "sdl"; nothing for any other name.
std::optional<Renderer> RendererNamed(std::string_view name);

// What is drawn over the scaled picture, pixel for pixel (F3's overlay): its top left in the
// window, and a number that moves on whenever its pixels change, so that a driver keeps its
// copy of them until then.
struct PlacedOverlay {
    const OverlayImage* image = nullptr;
    int x = 0, y = 0;
    uint64_t version = 0;
};

class WindowPicture {
  public:
    virtual ~WindowPicture() = default;

    // Takes `image` as the picture to draw from now on. False if the driver refused it.
    virtual bool Upload(const FrameImage& image) = 0;
    // Draws the picture last uploaded (or black) into the window as `scaling` plans it for
    // the window's size now, `overlay` over it when there is one, and shows it.
    virtual void Present(Scaling scaling, const PlacedOverlay* overlay) = 0;
    // The window's size in pixels, as drawn into.
    virtual Size OutputSize() const = 0;
    // For --verbose: "opengl shader", "opengl renderer", "software renderer" ...
    virtual std::string Name() const = 0;
    // The driver lost what it kept between frames (SDL's render targets).
    virtual void ContentsLost() {}
};

// Palette lookup into 32-bit pixels of one SDL pixel format: the one step of the picture that
// no GPU path of ours takes, as the frame is a texture of colours, not of indices.
class PaletteLookup {
  public:
    explicit PaletteLookup(uint32_t sdl_format) : format_(sdl_format) {}
    // Writes `image` as pixels `pitch` bytes a row apart. False if the format is unknown.
    bool Write(const FrameImage& image, void* pixels, int pitch);

  private:
    uint32_t format_;
    std::array<uint32_t, 256> colours_{};
    std::array<uint8_t, 768> dac_{};
    bool mapped_ = false;
};

}  // namespace host
