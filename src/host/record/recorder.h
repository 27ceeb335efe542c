// What every output of a run shares: it takes the frames the VGA hands out and the blocks of
// samples the card sends, each with its virtual time, and is finished once at the end. The
// session feeds a list of them (recorders.cpp); a new kind of output is one more class
// behind this and one line there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/clock.h"
#include "pc/frame.h"
#include "pc/machine.h"

namespace pc {
class Gus;
}

namespace host {

// A block of the card's output: stereo 16-bit frames (L, R interleaved) at its output rate,
// the first of them sounding at virtual time `time`.
struct AudioBlock {
    const int16_t* samples = nullptr;
    size_t frames = 0;
    uint32_t rate_millihertz = 0;
    pc::Time time = 0;
    // The card that sent it, and the frame of what it sent where this block begins: while the
    // card keeps each voice's output (a recorder asked, KeepsVoices), card->VoiceOutput(v)
    // holds voice v's part of the whole. Null when nothing sent it.
    const pc::Gus* card = nullptr;
    size_t card_frame = 0;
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
    // A span of the show cut out of the recording (a skip in the window), from virtual time
    // `at` on for `length`: an output that places frames and sound in time places what comes
    // after it that much earlier, so its time runs on without a gap. Sound from before the cut
    // may still come after this (a block can arrive a little after it sounds).
    virtual void TakeCut(pc::Time /*at*/, pc::Time /*length*/) {}
    // Whether it looks at each voice of the card (AudioBlock::card), which the card keeps
    // apart only when asked.
    virtual bool KeepsVoices() const { return false; }
    // An effect begins or ends (the number of the next frame to come), and the music player's
    // place in the song at each tick: for an output that says where the show is.
    virtual void TakeEffectMark(std::string_view /*name*/, bool /*begin*/, uint64_t /*frame*/) {}
    virtual void TakeSongPosition(const pc::SongPosition&) {}
    // Ends the output so that it is whole (flushed, headers patched, closed); called once,
    // on every way a run ends.
    virtual void Finish() = 0;
    // Empty while all is well; otherwise one sentence for the user, and the run stops.
    virtual std::string Failure() const = 0;
};

}  // namespace host
