// Every output as a file or as a folder of files it names, compared pair by pair.
#include "host/app/output_clash.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "host/record/png_recorder.h"
#include "host/record/stems_recorder.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct Output {
    std::string_view option;  // "--wav"
    std::string path;
    // A folder's: whether the run writes a file of this name in it. Empty for a file.
    std::function<bool(std::string_view name)> writes = {};
};

bool IsPngFrame(std::string_view name, const FrameRange& frames) {
    constexpr std::string_view kPrefix = "frame-";
    if (!name.starts_with(kPrefix)) return false;
    uint64_t number = 0;
    const char* digits = name.data() + kPrefix.size();
    if (std::from_chars(digits, name.data() + name.size(), number).ec != std::errc()) return false;
    return frames.Contains(number) && name == PngRecorder::FileName(number);
}

bool IsStem(const std::string& name) {
    if (name == fs::path(StemsRecorder::MixPath("")).filename()) return true;
    for (int voice = 0; voice < StemsRecorder::kVoices; ++voice) {
        if (name == fs::path(StemsRecorder::VoicePath("", voice)).filename()) return true;
    }
    return false;
}

std::vector<Output> OutputsOf(const Options& o) {
    std::vector<Output> outputs;
    if (!o.png_dir.empty()) {
        outputs.push_back({"--png", o.png_dir, [frames = o.frames](std::string_view name) {
                               return IsPngFrame(name, frames);
                           }});
    }
    if (!o.wav_path.empty() && !WavOnStdout(o)) outputs.push_back({"--wav", o.wav_path});
    if (!o.record_path.empty()) outputs.push_back({"--record", o.record_path});
    if (!o.contact_sheet_path.empty()) outputs.push_back({"--contact-sheet", o.contact_sheet_path});
    if (!o.stems_dir.empty()) {
        outputs.push_back({"--stems", o.stems_dir,
                           [](std::string_view name) { return IsStem(std::string(name)); }});
    }
    if (!o.positions_path.empty() && !PositionsOnStdout(o))
        outputs.push_back({"--positions", o.positions_path});
    if (!o.trace_path.empty() && !TraceOnStdout(o)) outputs.push_back({"--trace", o.trace_path});
    return outputs;
}

// Where the path leads: symbolic links and ".." resolved as far as the path exists, and a
// folder named with a slash at its end ("frames/") the same folder as without it.
fs::path Resolved(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    // A symbolic link to a file not made yet leads where the file will be.
    std::error_code link_error;
    for (int hops = 0;
         hops < 40 && fs::is_symlink(normal, link_error) && !fs::exists(normal, link_error);
         ++hops) {
        const fs::path target = fs::read_symlink(normal, link_error);
        if (link_error) break;
        normal = (target.is_absolute() ? target : normal.parent_path() / target).lexically_normal();
    }
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::absolute(normal, ec), ec);
    return ec ? normal : resolved;
}

// Whether two paths are one file or folder that the run would write. An existing device is
// shared, not written over; a FIFO is not, as the two outputs' bytes would mix in it.
bool SamePlace(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const fs::file_status status = fs::status(a, ec);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status) &&
        !fs::is_fifo(status))
        return false;
    // By the file they are: fs::equivalent refuses a FIFO.
    struct stat at_a = {}, at_b = {};
    if (stat(a.c_str(), &at_a) == 0 && stat(b.c_str(), &at_b) == 0)
        return at_a.st_dev == at_b.st_dev && at_a.st_ino == at_b.st_ino;
    return Resolved(a) == Resolved(b);
}

// Whether file output `file` is one that folder output `folder` writes (or is the folder).
bool Writes(const Output& folder, const Output& file) {
    if (SamePlace(folder.path, file.path)) return true;
    const fs::path path(file.path);
    return SamePlace(path.has_parent_path() ? path.parent_path() : fs::path("."), folder.path) &&
           folder.writes(path.filename().string());
}

}  // namespace

std::string OutputClash(const Options& options) {
    const std::vector<Output> outputs = OutputsOf(options);
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            const Output& a = outputs[i];
            const Output& b = outputs[j];
            const std::string both = std::string(a.option) + " " + a.path + " and " +
                                     std::string(b.option) + " " + b.path;
            if (a.writes && b.writes) {
                if (SamePlace(a.path, b.path))
                    return both + " name the same folder; each needs one of its own";
            } else if (a.writes   ? Writes(a, b)
                       : b.writes ? Writes(b, a)
                                  : SamePlace(a.path, b.path)) {
                return both + " name the same file";
            }
        }
    }
    return "";
}

}  // namespace host
