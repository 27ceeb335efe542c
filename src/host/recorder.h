// What every output of a run shares: it takes the frames the VGA hands out and the blocks of
// samples the card sends, each with its virtual time, and is finished once at the end. The
// session feeds a list of them (recorders.cpp); a new kind of output is one more class
// behind this and one line there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/clock.h"
#include "pc/frame.h"

namespace host {

// A block of the card's output: stereo 16-bit frames (L, R interleaved) at its output rate,
// the first of them sounding at virtual time `time`.
struct AudioBlock {
    const int16_t* samples = nullptr;
    size_t frames = 0;
    uint32_t rate_millihertz = 0;
    pc::Time time = 0;
};

class Recorder {
  public:
    virtual ~Recorder() = default;
    // A frame as the VGA handed it out; `frame.time` is its virtual time.
    virtual void TakeFrame(const pc::Frame& frame) = 0;
    // Whether TakeFrame will look at frame `number`'s picture: when no one will, the VGA
    // does not copy it out.
    virtual bool WantsPicture(uint64_t /*number*/) const { return true; }
    virtual void TakeSamples(const AudioBlock& block) = 0;
    // Sound from before a recording starts or resumes (--from, a skip in the window): not to
    // be recorded, but a recorder whose output depends on what came before (a resampler's
    // filter) takes it in, so that from the start it records just what the whole show's
    // recording has there.
    virtual void SkipSamples(const AudioBlock&) {}
    // Ends the output so that it is whole (flushed, headers patched, closed); called once,
    // on every way a run ends.
    virtual void Finish() = 0;
    // Empty while all is well; otherwise one sentence for the user, and the run stops.
    virtual std::string Failure() const = 0;
};

}  // namespace host
