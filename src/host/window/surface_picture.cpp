// SDL's window surface, asked for without SDL's renderer behind it (which would draw it through
// OpenGL again): the picture is scaled by PlanScaler straight into it, the bars filled black.
#include "host/window/surface_picture.h"

#include <SDL.h>

#include <vector>

#include "host/window/plan_scaler.h"

namespace host {
namespace {

class SurfacePicture final : public WindowPicture {
  public:
    SurfacePicture(SDL_Window* window, uint32_t format) : window_(window), lookup_(format) {}

    bool Upload(const FrameImage& image) override {
        source_ = {image.width, image.height};
        pixels_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
        return lookup_.Write(image, pixels_.data(), image.width * 4);
    }

    void Present(Scaling scaling, const PlacedOverlay* overlay) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || surface->format->BytesPerPixel != 4) return;
        const Size output{surface->w, surface->h};
        const ScalingPlan plan = PlanScaling(scaling, source_, output);
        const bool picture = !pixels_.empty() && plan.target.width > 0;
        if (!picture || !(plan.target == Rect{0, 0, output.width, output.height}))
            SDL_FillRect(surface, nullptr, 0);
        if (picture) Draw(*surface, plan, plan.target.x, plan.target.y);
        if (overlay) Blend(*surface, *overlay);
        SDL_UpdateWindowSurface(window_);
    }

    Size OutputSize() const override {
        Size size;
        SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
        return size;
    }
    std::string Name() const override { return "cpu scaling"; }

  private:
    // The corner comes apart from the plan: GCC 12 takes the plan, read after SDL's calls, for
    // a dangling pointer.
    void Draw(SDL_Surface& surface, const ScalingPlan& plan, int x, int y) {
        if (SDL_LockSurface(&surface) != 0) return;
        const ptrdiff_t corner =
            static_cast<ptrdiff_t>(y) * surface.pitch + static_cast<ptrdiff_t>(x) * 4;
        scaler_.Scale(pixels_.data(), source_, plan,
                      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface.pixels) + corner),
                      surface.pitch);
        SDL_UnlockSurface(&surface);
    }

    // SDL's blitter blends it into whatever format the window's surface has.
    static void Blend(SDL_Surface& surface, const PlacedOverlay& overlay) {
        const OverlayImage& image = *overlay.image;
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(image.pixels.data()), image.size.width, image.size.height, 32,
            image.size.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!pixels) return;
        SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_BLEND);
        SDL_Rect at{overlay.x, overlay.y, image.size.width, image.size.height};
        SDL_BlitSurface(pixels, nullptr, &surface, &at);
        SDL_FreeSurface(pixels);
    }

    SDL_Window* window_;
    PaletteLookup lookup_;
    PlanScaler scaler_;
    std::vector<uint32_t> pixels_;
    Size source_;
};

}  // namespace

std::unique_ptr<WindowPicture> MakeSurfacePicture(SDL_Window* window, std::string& why_not) {
    // SDL_HINT_FRAMEBUFFER_ACCELERATION is "0", as Window::PrepareProcess sets it.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) {
        why_not = std::string("no framebuffer for the window: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SurfacePicture>(window, surface->format->format);
}

}  // namespace host
