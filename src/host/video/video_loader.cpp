// The video module is looked for in the program's own folder only, found through
// /proc/self/exe: never in the current folder or on a path the environment chooses, so that
// what --record runs is what was built or installed with the program.
#include "host/video/video_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "host/video/video_module.h"

namespace host {
namespace {

// The module's whole path, or empty with the reason in `error`.
std::string ModulePath(std::string& error) {
    std::error_code failure;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) {
        error = "cannot find the program's own folder: " + failure.message();
        return {};
    }
    return (program.parent_path() / INTRO_VIDEO_MODULE).string();
}

}  // namespace

std::unique_ptr<Recorder> LoadVideoRecorder(const VideoRecorder::Settings& settings,
                                            std::string& error) {
    error.clear();
    const std::string path = ModulePath(error);
    if (path.empty()) return nullptr;
    // RTLD_NOW: a library or symbol that is missing fails here, before the show, not in the
    // middle of a recording.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        error = std::string("cannot load the video recorder: ") + dlerror();
        return nullptr;
    }
    const auto factory = reinterpret_cast<VideoFactory>(dlsym(module, kVideoFactoryName));
    if (factory == nullptr) {
        error = "cannot load the video recorder: " + path + " has no " + kVideoFactoryName;
        dlclose(module);
        return nullptr;
    }
    return std::unique_ptr<Recorder>(factory(settings));
}

}  // namespace host
