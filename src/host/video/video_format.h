// The kinds of video file --record writes, told by the file's name: known to the command line
// without loading the libraries that write them.
#pragma once

#include <optional>
#include <string_view>

namespace host {

enum class VideoFormat { Matroska, Mp4 };

// By the file name's extension, in any case; nothing for any other name.
std::optional<VideoFormat> VideoFormatOf(std::string_view path);

}  // namespace host
