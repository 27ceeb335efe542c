// One pass does what SDL's renderer needs two for. The shader samples the frame's own texture
// linearly at a point moved towards the nearest texel centre: a source pixel shows solid over
// all of its band but the output pixel that straddles its edge, and that one blends the two
// neighbours by the share of each it covers - what a whole-factor nearest step and a linear
// stretch of its result give, without drawing the enlarged picture first.
#include "host/window/shader_picture.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace host {
namespace {

// GLSL 1.10, OpenGL 2.0's, which every desktop driver still takes.
constexpr const char* kVertexShader = R"(
attribute vec2 corner;  // (0, 0) at the picture's top left, (1, 1) at its bottom right
uniform vec2 source_size;
varying vec2 texel;
void main() {
    texel = corner * source_size;
    gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
}
)";

// `factor` is the plan's whole-factor step: within the middle (1 - 1/factor) of a texel the
// point is pulled to its centre, over the rest spread out to reach the neighbour's centre at
// the edge. A factor of 1 leaves the point where it is (plain linear, or nearest).
constexpr const char* kFragmentShader = R"(
uniform sampler2D picture;
uniform vec2 texel_size;  // 1 / the source's size
uniform vec2 factor;
uniform vec2 solid;       // 0.5 - 0.5 / factor
varying vec2 texel;
void main() {
    vec2 offset = fract(texel) - 0.5;
    vec2 moved = floor(texel) + 0.5 + (offset - clamp(offset, -solid, solid)) * factor;
    gl_FragColor = texture2D(picture, moved * texel_size);
}
)";

// The frame's pixels as 0xAARRGGBB words, which OpenGL reads as BGRA with the reversed packed
// type on any byte order: the layout drivers keep textures in, so the upload is a copy.
constexpr uint32_t kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

// The few entry points used, found at run time: the program links no OpenGL library, so it
// still starts where there is none.
struct Gl {
    decltype(&glBindTexture) BindTexture;
    decltype(&glBlendFunc) BlendFunc;
    decltype(&glClear) Clear;
    decltype(&glClearColor) ClearColor;
    decltype(&glDeleteTextures) DeleteTextures;
    decltype(&glDisable) Disable;
    decltype(&glDrawArrays) DrawArrays;
    decltype(&glEnable) Enable;
    decltype(&glGenTextures) GenTextures;
    decltype(&glGetString) GetString;
    decltype(&glTexImage2D) TexImage2D;
    decltype(&glTexParameteri) TexParameteri;
    decltype(&glTexSubImage2D) TexSubImage2D;
    decltype(&glViewport) Viewport;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLUNIFORM2FPROC Uniform2f;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;

    bool Load() {
        bool all = true;
        const auto load = [&all](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                SDL_GL_GetProcAddress(name));
            all = all && function;
        };
        load(BindTexture, "glBindTexture");
        load(BlendFunc, "glBlendFunc");
        load(Clear, "glClear");
        load(ClearColor, "glClearColor");
        load(DeleteTextures, "glDeleteTextures");
        load(Disable, "glDisable");
        load(DrawArrays, "glDrawArrays");
        load(Enable, "glEnable");
        load(GenTextures, "glGenTextures");
        load(GetString, "glGetString");
        load(TexImage2D, "glTexImage2D");
        load(TexParameteri, "glTexParameteri");
        load(TexSubImage2D, "glTexSubImage2D");
        load(Viewport, "glViewport");
        load(AttachShader, "glAttachShader");
        load(BindAttribLocation, "glBindAttribLocation");
        load(CompileShader, "glCompileShader");
        load(CreateProgram, "glCreateProgram");
        load(CreateShader, "glCreateShader");
        load(DeleteProgram, "glDeleteProgram");
        load(DeleteShader, "glDeleteShader");
        load(EnableVertexAttribArray, "glEnableVertexAttribArray");
        load(GetProgramiv, "glGetProgramiv");
        load(GetShaderiv, "glGetShaderiv");
        load(GetUniformLocation, "glGetUniformLocation");
        load(LinkProgram, "glLinkProgram");
        load(ShaderSource, "glShaderSource");
        load(Uniform1i, "glUniform1i");
        load(Uniform2f, "glUniform2f");
        load(UseProgram, "glUseProgram");
        load(VertexAttribPointer, "glVertexAttribPointer");
        return all;
    }
};

constexpr GLuint kCornerAttribute = 0;
// The picture's rectangle as a strip of two triangles; the viewport places it.
constexpr GLfloat kCorners[] = {0, 0, 1, 0, 0, 1, 1, 1};

// Mesa's rasterisers on the CPU name themselves so.
bool IsSoftware(std::string_view renderer) {
    for (const std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (renderer.find(name) != std::string_view::npos) return true;
    return false;
}

class ShaderPicture final : public WindowPicture {
  public:
    ShaderPicture(SDL_Window* window, SDL_GLContext context, const Gl& gl)
        : window_(window), context_(context), gl_(gl), lookup_(kPixelFormat) {}
    ~ShaderPicture() override {
        if (overlay_texture_) gl_.DeleteTextures(1, &overlay_texture_);
        if (texture_) gl_.DeleteTextures(1, &texture_);
        if (program_) gl_.DeleteProgram(program_);
        SDL_GL_DeleteContext(context_);
    }

    // False with the reason when the shaders do not compile or link.
    bool Start(std::string& why_not) {
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (vertex && fragment) {
            program_ = gl_.CreateProgram();
            gl_.AttachShader(program_, vertex);
            gl_.AttachShader(program_, fragment);
            gl_.BindAttribLocation(program_, kCornerAttribute, "corner");
            gl_.LinkProgram(program_);
        }
        if (vertex) gl_.DeleteShader(vertex);
        if (fragment) gl_.DeleteShader(fragment);
        GLint linked = GL_FALSE;
        if (program_) gl_.GetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            why_not = "the scaling shader did not build";
            return false;
        }
        gl_.UseProgram(program_);
        gl_.Uniform1i(gl_.GetUniformLocation(program_, "picture"), 0);
        source_size_ = gl_.GetUniformLocation(program_, "source_size");
        texel_size_ = gl_.GetUniformLocation(program_, "texel_size");
        factor_ = gl_.GetUniformLocation(program_, "factor");
        solid_ = gl_.GetUniformLocation(program_, "solid");
        gl_.VertexAttribPointer(kCornerAttribute, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
        gl_.EnableVertexAttribArray(kCornerAttribute);
        gl_.GenTextures(1, &texture_);
        gl_.BindTexture(GL_TEXTURE_2D, texture_);
        // The edges repeat the outermost pixels, as SDL's renderer does.
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl_.ClearColor(0, 0, 0, 1);
        return true;
    }

    bool Upload(const FrameImage& image) override {
        const Size size{image.width, image.height};
        pixels_.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
        if (!lookup_.Write(image, pixels_.data(), size.width * 4)) return false;
        if (size == source_) {
            gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width, size.height, GL_BGRA,
                              GL_UNSIGNED_INT_8_8_8_8_REV, pixels_.data());
        } else {
            gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_BGRA,
                           GL_UNSIGNED_INT_8_8_8_8_REV, pixels_.data());
            source_ = size;
        }
        return true;
    }

    void Present(Scaling scaling, const PlacedOverlay* overlay) override {
        const Size output = OutputSize();
        const ScalingPlan plan = PlanScaling(scaling, source_, output);
        const bool picture = source_.width > 0 && plan.target.width > 0;
        gl_.Viewport(0, 0, output.width, output.height);
        // Only the bars need black; a picture that fills the window is cleared by being drawn.
        if (!picture || !(plan.target == Rect{0, 0, output.width, output.height}))
            gl_.Clear(GL_COLOR_BUFFER_BIT);
        if (picture) {
            const GLint filter = plan.linear ? GL_LINEAR : GL_NEAREST;
            if (filter != filter_) {
                gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                filter_ = filter;
            }
            // OpenGL counts rows from the bottom.
            gl_.Viewport(plan.target.x, output.height - plan.target.y - plan.target.height,
                         plan.target.width, plan.target.height);
            const GLfloat width = static_cast<GLfloat>(source_.width);
            const GLfloat height = static_cast<GLfloat>(source_.height);
            const GLfloat fx = plan.linear ? static_cast<GLfloat>(plan.prescaled.width) / width : 1;
            const GLfloat fy =
                plan.linear ? static_cast<GLfloat>(plan.prescaled.height) / height : 1;
            gl_.Uniform2f(source_size_, width, height);
            gl_.Uniform2f(texel_size_, 1 / width, 1 / height);
            gl_.Uniform2f(factor_, fx, fy);
            gl_.Uniform2f(solid_, 0.5f - 0.5f / fx, 0.5f - 0.5f / fy);
            gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        if (overlay) DrawOverlay(*overlay, output);
        SDL_GL_SwapWindow(window_);
    }

    Size OutputSize() const override {
        Size size;
        SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
        return size;
    }
    std::string Name() const override { return "opengl shader"; }

  private:
    // A texture of its own, drawn one to one by the same shader with a factor of 1 (which
    // samples where it is asked: a texel's centre, each output pixel's own) and blended by its
    // alpha.
    void DrawOverlay(const PlacedOverlay& overlay, Size output) {
        const OverlayImage& image = *overlay.image;
        const Size size = image.size;
        if (!overlay_texture_) {
            gl_.GenTextures(1, &overlay_texture_);
            gl_.BindTexture(GL_TEXTURE_2D, overlay_texture_);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            gl_.BindTexture(GL_TEXTURE_2D, overlay_texture_);
        }
        if (!overlay_version_ || *overlay_version_ != overlay.version) {
            gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_BGRA,
                           GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
            overlay_version_ = overlay.version;
        }
        gl_.Viewport(overlay.x, output.height - overlay.y - size.height, size.width, size.height);
        const GLfloat width = static_cast<GLfloat>(size.width);
        const GLfloat height = static_cast<GLfloat>(size.height);
        gl_.Uniform2f(source_size_, width, height);
        gl_.Uniform2f(texel_size_, 1 / width, 1 / height);
        gl_.Uniform2f(factor_, 1, 1);
        gl_.Uniform2f(solid_, 0, 0);
        gl_.Enable(GL_BLEND);
        gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl_.Disable(GL_BLEND);
        gl_.BindTexture(GL_TEXTURE_2D, texture_);
    }

    GLuint Compile(GLenum kind, const char* source) {
        const GLuint shader = gl_.CreateShader(kind);
        if (!shader) return 0;
        gl_.ShaderSource(shader, 1, &source, nullptr);
        gl_.CompileShader(shader);
        GLint compiled = GL_FALSE;
        gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled == GL_TRUE) return shader;
        gl_.DeleteShader(shader);
        return 0;
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    Gl gl_;
    PaletteLookup lookup_;
    std::vector<uint32_t> pixels_;
    GLuint program_ = 0;
    GLuint texture_ = 0;
    GLuint overlay_texture_ = 0;
    std::optional<uint64_t> overlay_version_;  // of the pixels overlay_texture_ holds
    GLint source_size_ = -1, texel_size_ = -1, factor_ = -1, solid_ = -1;
    GLint filter_ = 0;
    Size source_;
};

}  // namespace

std::unique_ptr<WindowPicture> MakeShaderPicture(SDL_Window* window, bool software,
                                                 std::string& why_not) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        why_not = std::string("no OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    Gl gl{};
    const char* version = nullptr;
    if (gl.Load()) version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    // "2.1 Mesa ...", "4.6.0 NVIDIA ...": shaders came with 2.0.
    if (!version || std::atoi(version) < 2) {
        SDL_GL_DeleteContext(context);
        why_not = "no OpenGL 2";
        return nullptr;
    }
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    if (!software && renderer && IsSoftware(renderer)) {
        SDL_GL_DeleteContext(context);
        why_not = std::string("OpenGL is software (") + renderer + ")";
        return nullptr;
    }
    // In step with the display, as SDL's renderer is asked to be; where it cannot, as fast as
    // frames come.
    SDL_GL_SetSwapInterval(1);
    auto picture = std::make_unique<ShaderPicture>(window, context, gl);
    if (!picture->Start(why_not)) return nullptr;
    return picture;
}

}  // namespace host
