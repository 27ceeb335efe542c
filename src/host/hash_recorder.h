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
    bool WantsPicture(uint64_t number) const override { return range_.Contains(number); }
    void TakeSamples(const AudioBlock&) override {}
    void Finish() override;
    std::string Failure() const override { return {}; }

  private:
    std::FILE* out_;
    FrameRange range_;
    // The last digest made, and the picture it was made of: a frame that shows the same
    // picture (a quarter of the show's do) has the same digest.
    bool hashed_ = false;
    uint64_t version_ = 0;
    uint64_t digest_ = 0;
};

}  // namespace host
