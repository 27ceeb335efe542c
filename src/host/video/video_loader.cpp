// The video module is looked for in the program's own folder, found through /proc/self/exe,
// and then in the library folder of an installed program (bin/../lib/intro): never in the
// current folder or on a path the environment chooses, so that what --record runs is what was
// built or installed with the program.
#include "host/video/video_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "host/shared/frame_hash.h"
#include "host/video/video_module.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The module's whole path, or empty with the reason in `error`: the one beside the program
// when there is one (a build, or the two files copied together), else the installed one.
std::string ModulePath(std::string& error) {
    std::error_code failure;
    const fs::path program = fs::read_symlink("/proc/self/exe", failure);
    if (failure) {
        error = "cannot find the program's own folder: " + failure.message();
        return {};
    }
    const fs::path beside = program.parent_path() / INTRO_VIDEO_MODULE;
    const fs::path installed =
        (program.parent_path() / INTRO_VIDEO_MODULE_DIR / INTRO_VIDEO_MODULE).lexically_normal();
    if (fs::exists(beside, failure)) return beside.string();
    if (fs::exists(installed, failure)) return installed.string();
    error = "cannot load the video recorder: no " INTRO_VIDEO_MODULE " beside the program in " +
            program.parent_path().string() + " nor in " + installed.parent_path().string();
    return {};
}

}  // namespace

std::string ModuleDamage(const std::string& path, std::span<const ModuleStamp> stamps) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(file.tellg()));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size())))
        return {};
    const uint64_t digest = Fnv1a(bytes);
    for (const ModuleStamp& stamp : stamps) {
        if (bytes.size() == stamp.size && digest == stamp.digest) return {};
    }
    for (const ModuleStamp& stamp : stamps) {
        if (bytes.size() == stamp.size) return "its bytes are not those the build made";
    }
    return std::to_string(bytes.size()) + " bytes where the build made " +
           std::to_string(stamps.front().size);
}

std::unique_ptr<Recorder> LoadVideoRecorder(const VideoRecorder::Settings& settings,
                                            std::string& error) {
    error.clear();
    const std::string path = ModulePath(error);
    if (path.empty()) return nullptr;
    // Read as a file, a folder would be one of endless length and a FIFO would wait for good
    // on a writer that never comes.
    std::error_code failure;
    if (!fs::is_regular_file(path, failure)) {
        error = "cannot load the video recorder: the video module " + path + " is not a file";
        return nullptr;
    }
    if (const std::string damage = ModuleDamage(path, kVideoModuleStamps); !damage.empty()) {
        error = "cannot load the video recorder: the video module " + path + " is damaged (" +
                damage + "); build or install the program again";
        return nullptr;
    }
    // RTLD_NOW: a library or symbol that is missing fails here, before the show, not in the
    // middle of a recording.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        error = std::string("cannot load the video recorder: ") + dlerror();
        // The module is there but a library it links is not: FFmpeg's, which a package only
        // recommends, as nothing but --record needs them.
        if (fs::exists(path, failure) && error.find("cannot open shared object file") != error.npos)
            error += "; --record needs FFmpeg's libraries: " INTRO_VIDEO_LIBRARIES;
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
