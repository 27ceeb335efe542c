// SDL's renderer has no shaders of ours, so sharp scaling takes two draws: nearest by whole
// factors into a render target, then that linearly into the 4:3 rectangle.
#include "host/window/renderer_picture.h"

#include <SDL.h>

#include <optional>

namespace host {
namespace {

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

class RendererPicture final : public WindowPicture {
  public:
    explicit RendererPicture(SDL_Renderer* renderer)
        : renderer_(renderer), lookup_(NativeFormat(renderer)) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            render_targets_ = info.flags & SDL_RENDERER_TARGETTEXTURE;
            name_ = std::string(info.name ? info.name : "sdl") + " renderer";
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    }
    ~RendererPicture() override {
        if (overlay_) SDL_DestroyTexture(overlay_);
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    bool Upload(const FrameImage& image) override {
        const Size size{image.width, image.height};
        if (!texture_ || !(size == source_)) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, NativeFormat(renderer_),
                                         SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
            source_ = size;
            if (!texture_) return false;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
        const bool written = lookup_.Write(image, pixels, pitch);
        SDL_UnlockTexture(texture_);
        prescale_stale_ = true;
        return written;
    }

    void Present(Scaling scaling, const PlacedOverlay* overlay) override {
        const Size output = OutputSize();
        const ScalingPlan plan = PlanScaling(scaling, source_, output);
        // Only the bars need black; a picture that fills the window is cleared by being drawn.
        if (!texture_ || !(plan.target == Rect{0, 0, output.width, output.height}))
            SDL_RenderClear(renderer_);
        if (texture_) {
            SDL_Texture* picture = texture_;
            // Whole factors alone (integer scaling) are one nearest-neighbour step; a render
            // target is for the sharp kind, whose linear step must start from the enlarged one.
            if (plan.linear && !(plan.prescaled == source_) && render_targets_) {
                if (SDL_Texture* prescaled = Prescaled(plan.prescaled)) picture = prescaled;
            }
            SDL_SetTextureScaleMode(picture,
                                    plan.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            const SDL_Rect target{plan.target.x, plan.target.y, plan.target.width,
                                  plan.target.height};
            SDL_RenderCopy(renderer_, picture, nullptr, &target);
        }
        if (overlay) DrawOverlay(*overlay);
        SDL_RenderPresent(renderer_);
    }

    Size OutputSize() const override {
        Size size;
        SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
        return size;
    }
    std::string Name() const override { return name_; }
    void ContentsLost() override { prescale_stale_ = true; }

  private:
    // The frame enlarged by whole factors, drawn again only when the frame changed.
    SDL_Texture* Prescaled(Size size) {
        if (!prescaled_ || !(prescaled_size_ == size)) {
            if (prescaled_) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, NativeFormat(renderer_),
                                           SDL_TEXTUREACCESS_TARGET, size.width, size.height);
            prescaled_size_ = size;
            prescale_stale_ = true;
        }
        if (prescaled_ && prescale_stale_) {
            if (SDL_SetRenderTarget(renderer_, prescaled_) != 0) return nullptr;
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            prescale_stale_ = false;
        }
        return prescaled_;
    }

    // Kept as a texture of its own size, drawn one to one with its alpha.
    void DrawOverlay(const PlacedOverlay& overlay) {
        const OverlayImage& image = *overlay.image;
        const Size size = image.size;
        if (!overlay_ || !(overlay_size_ == size)) {
            if (overlay_) SDL_DestroyTexture(overlay_);
            overlay_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, size.width, size.height);
            overlay_size_ = size;
            overlay_version_.reset();
            if (!overlay_) return;
            SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(overlay_, SDL_ScaleModeNearest);
        }
        if (overlay_version_ != overlay.version) {
            if (SDL_UpdateTexture(overlay_, nullptr, image.pixels.data(), size.width * 4) != 0)
                return;
            overlay_version_ = overlay.version;
        }
        const SDL_Rect at{overlay.x, overlay.y, size.width, size.height};
        SDL_RenderCopy(renderer_, overlay_, nullptr, &at);
    }

    SDL_Renderer* renderer_;
    PaletteLookup lookup_;
    SDL_Texture* texture_ = nullptr;    // the frame at its own size
    SDL_Texture* prescaled_ = nullptr;  // the frame enlarged by whole factors
    SDL_Texture* overlay_ = nullptr;
    Size overlay_size_;
    std::optional<uint64_t> overlay_version_;  // of the pixels it holds
    bool render_targets_ = false;
    bool prescale_stale_ = true;
    Size source_;
    Size prescaled_size_;
    std::string name_ = "sdl renderer";
};

}  // namespace

std::unique_ptr<WindowPicture> MakeRendererPicture(SDL_Window* window, std::string& error) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<RendererPicture>(renderer);
}

}  // namespace host
