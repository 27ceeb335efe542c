// --record's recorder, from the video module beside the program or in its installed library
// folder: FFmpeg's libraries load only when it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/record/recorder.h"
#include "host/video/video_recorder.h"

namespace host {

// A module's size and FNV-1a digest. The build makes two, kept in the program: the module as
// built, and as a package strips it.
struct ModuleStamp {
    size_t size;
    uint64_t digest;
};
constexpr size_t kVideoModuleStampCount = 2;
extern const ModuleStamp kVideoModuleStamps[kVideoModuleStampCount];

// Why the module at `path` is not the build's own, or empty when it is (or cannot be read,
// which loading it then says). A module cut short would otherwise kill the process with
// SIGBUS as soon as the loader touches a page past its end.
std::string ModuleDamage(const std::string& path, std::span<const ModuleStamp> stamps);

// The recorder, whose Failure() says whether it could start; null with one sentence in
// `error` when the module or a library it needs cannot be loaded. The module stays loaded
// for the rest of the process, as the recorders it made run its code to the end.
std::unique_ptr<Recorder> LoadVideoRecorder(const VideoRecorder::Settings& settings,
                                            std::string& error);

}  // namespace host
