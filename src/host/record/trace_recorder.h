// --trace FILE: one JSON line per frame of the range, the machine's work in that frame and
// what the show told it (host/shared/frame_trace.h says which fields). It needs no picture, so
// the VGA copies none out for it.
#pragma once

#include <string>

#include "host/record/frame_range.h"
#include "host/record/line_file.h"
#include "host/record/recorder.h"

namespace host {

class TraceRecorder : public Recorder {
  public:
    // Creates the file at once; "-" is standard output.
    TraceRecorder(const std::string& path, FrameRange range);

    void TakeFrame(const pc::Frame& frame) override;
    bool WantsPicture(uint64_t) const override { return false; }
    void TakeSamples(const AudioBlock&) override {}
    void Finish() override { file_.Finish(); }
    std::string Failure() const override { return file_.Failure(); }

  private:
    LineFile file_;
    FrameRange range_;
};

}  // namespace host
