// The colours of a frame for a texture: the DAC's 6-bit components as 8-bit ones, mapped once
// per palette into the driver's pixel format.
#include "host/window/window_picture.h"

#include <SDL.h>

#include "host/shared/dac_colour.h"

namespace host {

std::optional<Renderer> RendererNamed(std::string_view name) {
    if (name == "auto") return Renderer::Auto;
    if (name == "opengl") return Renderer::OpenGl;
    if (name == "cpu") return Renderer::Cpu;
    if (name == "sdl") return Renderer::Sdl;
    return std::nullopt;
}

bool PaletteLookup::Write(const FrameImage& image, void* pixels, int pitch) {
    if (!mapped_ || image.dac != dac_) {
        SDL_PixelFormat* format = SDL_AllocFormat(format_);
        if (!format) return false;
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = &image.dac[static_cast<size_t>(i) * 3];
            colours_[i] = SDL_MapRGB(format, DacTo8(c[0]), DacTo8(c[1]), DacTo8(c[2]));
        }
        SDL_FreeFormat(format);
        dac_ = image.dac;
        mapped_ = true;
    }
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* in = &image.indices[static_cast<size_t>(y * image.width)];
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < image.width; ++x)
            out[x] = colours_[in[x]];
    }
    return true;
}

}  // namespace host
