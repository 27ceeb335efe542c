// --hash: one line per frame of the range on standard output, the frame's number, mode and
// digest, so two runs showed the same picture exactly when their lines are the same.
#pragma once

#include <cstdio>
#include <string>

#include "host/options.h"
#include "host/recorder.h"

namespace host {

class HashRecorder : public Recorder {
  public:
    HashRecorder(std::FILE* out, FrameRange range) : out_(out), range_(range) {}

    void TakeFrame(const pc::Frame& frame) override;
    void TakeSamples(const AudioBlock&) override {}
    void Finish() override;
    std::string Failure() const override { return {}; }

  private:
    std::FILE* out_;
    FrameRange range_;
};

}  // namespace host
