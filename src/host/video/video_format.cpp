// The video formats by their file names.
#include "host/video/video_format.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace host {
namespace {

// Judges a path by its last characters alone, without opening the file: "a.mkv.mp4" is Mp4.
bool EndsWith(std::string_view text, std::string_view end) {
    // A shorter text would make the subtraction below start before its first character.
    if (text.size() < end.size()) return false;
    // Only the path's letters are lowered, so `end` must be lower case: ".MKV" matches ".mkv".
    return std::equal(end.begin(), end.end(), text.end() - static_cast<ptrdiff_t>(end.size()),
                      [](char e, char t) { return e == std::tolower(t); });
}

}  // namespace

std::optional<VideoFormat> VideoFormatOf(std::string_view path) {
    if (EndsWith(path, ".mkv")) return VideoFormat::Matroska;
    if (EndsWith(path, ".mp4")) return VideoFormat::Mp4;
    return std::nullopt;
}

}  // namespace host
