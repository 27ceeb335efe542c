// Numbered names, so a run's screenshots never overwrite each other or an earlier run's.
#include "host/window/screenshot.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/record/png_file.h"
#include "host/record/sharp_scaler.h"

namespace host {
namespace {

constexpr int kMostScreenshots = 9999;

std::string FreePath(const std::filesystem::path& directory) {
    for (int n = 1; n <= kMostScreenshots; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "intro-%04d.png", n);
        const std::filesystem::path path = directory / name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec) && !ec) return path.string();
    }
    return {};
}

std::string SizeText(Size size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// The frame as the window's sharp picture has it, each pixel its exact colour where the factor
// is whole, as 8-bit RGB.
std::vector<uint8_t> PictureAsShown(const FrameImage& image, Size size) {
    SharpScaler scaler(size.width, size.height);
    std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height);
    scaler.Scale(image, pixels.data(), size.width * 4);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return rgb;
}

}  // namespace

std::string SaveScreenshot(const FrameImage& image, const std::string& directory,
                           std::optional<Size> shown) {
    if (image.indices.empty()) return "no frame to save yet";
    const std::filesystem::path folder = directory.empty() ? "." : directory;
    std::error_code ec;
    // The run made it at its start; made again if it has gone since.
    if (!std::filesystem::exists(folder, ec) && !std::filesystem::create_directories(folder, ec) &&
        ec) {
        return "cannot save a screenshot: cannot make " + folder.string() + ": " + ec.message();
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        return "cannot save a screenshot: " + folder.string() + " is not a folder";
    }
    const std::string path = FreePath(folder);
    if (path.empty()) return "cannot save a screenshot: " + folder.string() + " is full of them";
    std::string error;
    std::string what;
    if (shown) {
        // Too small to be worth a file: a window minimised, or smaller than the frame itself.
        const Size size = shown->width < kAspectWidth || shown->height < kAspectHeight
                              ? kDefaultScreenshotSize
                              : *shown;
        if (!WriteRgbPng(path, size.width, size.height, PictureAsShown(image, size), error)) {
            return error;
        }
        what = ", as shown at " + SizeText(size) + ",";
    } else {
        if (!WritePalettePng(path, image.width, image.height, image.indices, image.dac, error)) {
            return error;
        }
        what = ", its own " + SizeText({image.width, image.height}) + " pixels,";
    }
    return "screenshot of frame " + std::to_string(image.number) + what + " saved to " + path;
}

}  // namespace host
