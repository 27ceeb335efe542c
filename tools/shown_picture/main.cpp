// intro_shown_picture FRAME.png WIDTH HEIGHT OUT.png: a frame of `intro --png` as the window
// draws it into an output of WIDTH x HEIGHT pixels, by the sharp plan and the CPU renderer's
// scaler (which samples as the GPU does), black around the picture; an RGB PNG.
#include <png.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/record/png_file.h"
#include "host/shared/scaling.h"
#include "host/window/plan_scaler.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "intro_shown_picture: %s\n", message.c_str());
    return 1;
}

bool ReadSize(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 && value <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc != 5 || !ReadSize(argv[2], width) || !ReadSize(argv[3], height))
        return Fail("usage: intro_shown_picture FRAME.png WIDTH HEIGHT OUT.png");

    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) return Fail(image.message);
    // 0xAARRGGBB in a native word, as the window's textures hold it; the scaler blends the
    // four bytes alike.
    image.format = PNG_FORMAT_BGRA;
    const host::Size source{static_cast<int>(image.width), static_cast<int>(image.height)};
    std::vector<uint32_t> pixels(static_cast<size_t>(source.width) * source.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return Fail(image.message);

    const host::ScalingPlan plan =
        host::PlanScaling(host::Scaling::Sharp, source, host::Size{width, height});
    std::vector<uint32_t> target(static_cast<size_t>(plan.target.width) * plan.target.height);
    host::PlanScaler scaler;
    scaler.Scale(pixels.data(), source, plan, target.data(), plan.target.width * 4);

    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < plan.target.height; ++y) {
        for (int x = 0; x < plan.target.width; ++x) {
            const uint32_t p = target[static_cast<size_t>(y) * plan.target.width + x];
            uint8_t* out =
                &rgb[(static_cast<size_t>(y + plan.target.y) * width + x + plan.target.x) * 3];
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
        }
    }
    std::string error;
    if (!host::WriteRgbPng(argv[4], width, height, rgb, error)) return Fail(error);
    return 0;
}
