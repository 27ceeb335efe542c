// --png DIR: writes the frames of a range as DIR/frame-NNNNNN.png, numbered from power-on.
#pragma once

#include <string>

#include "host/frame_image.h"
#include "host/options.h"
#include "pc/frame.h"

namespace host {

class PngRecorder {
  public:
    PngRecorder(std::string dir, FrameRange range) : dir_(std::move(dir)), range_(range) {}

    // Checks at once that the directory exists and takes files, so a run does not find out
    // after minutes. False with the reason in `error`.
    bool CheckDirectory(std::string& error) const;
    // Writes `frame` if it is in the range; false with the reason when the file fails.
    bool Record(const pc::Frame& frame, std::string& error);

    std::string PathOf(uint64_t frame_number) const;

  private:
    std::string dir_;
    FrameRange range_;
    FrameImage image_;
};

}  // namespace host
