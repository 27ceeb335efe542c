// PNG frames: graphics frames as the 320 x 200 the adapter showed, text frames drawn with the
// console font.
#include "host/png_recorder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/png_file.h"

namespace host {

PngRecorder::PngRecorder(std::string dir, FrameRange range) : dir_(std::move(dir)), range_(range) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir_, ec)) {
        failure_ = "cannot write PNG frames to " + dir_ + ": no such directory";
        return;
    }
    // Writing a file is the only sure test: permissions, read-only mounts and quotas all
    // answer here. The process id keeps the probe off any file of the user's and off the
    // probe of another run into the same directory.
    const std::string probe = dir_ + "/.intro-write-test-" + std::to_string(getpid());
    const bool writable = static_cast<bool>(std::ofstream(probe));
    std::filesystem::remove(probe, ec);
    if (!writable) {
        failure_ = "cannot write PNG frames to " + dir_ + ": the directory takes no files";
        return;
    }
    lock_ = OutputLock::Take(dir_, failure_);
}

std::string PngRecorder::PathOf(uint64_t frame_number) const {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06llu.png",
                  static_cast<unsigned long long>(frame_number));
    return dir_ + name;
}

void PngRecorder::TakeFrame(const pc::Frame& frame) {
    if (!failure_.empty() || !range_.Contains(frame.number)) return;
    DrawFrame(frame, image_);
    WriteIndexedPng(PathOf(frame.number), image_.width, image_.height, image_.indices, image_.dac,
                    failure_);
}

}  // namespace host
