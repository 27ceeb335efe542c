// Numbered names, so a run's screenshots never overwrite each other or an earlier run's.
#include "host/window/screenshot.h"

#include <cstdio>
#include <filesystem>

#include "host/record/png_file.h"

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

}  // namespace

std::string SaveScreenshot(const FrameImage& image, const std::string& directory) {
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
    if (!WritePalettePng(path, image.width, image.height, image.indices, image.dac, error)) {
        return error;
    }
    return "screenshot of frame " + std::to_string(image.number) + " saved to " + path;
}

}  // namespace host
