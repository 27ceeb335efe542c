// --png DIR: writes the frames of a range as DIR/frame-NNNNNN.png, numbered from power-on.
#pragma once

#include <memory>
#include <string>

#include "host/frame_image.h"
#include "host/options.h"
#include "host/output_lock.h"
#include "host/recorder.h"

namespace host {

class PngRecorder : public Recorder {
  public:
    // Checks at once that the directory exists and takes files, so a run does not find out
    // after minutes; Failure() says why not.
    PngRecorder(std::string dir, FrameRange range);
    bool WantsPicture(uint64_t number) const override { return range_.Contains(number); }

    void TakeFrame(const pc::Frame& frame) override;
    void TakeSamples(const AudioBlock&) override {}
    void Finish() override {}
    std::string Failure() const override { return failure_; }

    std::string PathOf(uint64_t frame_number) const;

  private:
    std::string dir_;
    FrameRange range_;
    FrameImage image_;
    std::string failure_;
    std::unique_ptr<OutputLock> lock_;  // the folder is this run's alone
};

}  // namespace host
