// The record room (src/host/record): every output that writes files, behind one interface.
// It owns the Recorder interface (here), the PNG, WAV, stems, hash and positions recorders,
// the contact sheet, the PNG and WAV writers, the sharp scaler, the resampler, the output
// locks and the silence of a PC without a card. Both hosts may use it: no window, terminal or
// FFmpeg header. The video recorder is its own room (video/), loaded only for --record.
//
// What every output of a run shares: it takes the frames the VGA hands out and the blocks of
// samples the card sends, each with its virtual time, and is finished once at the end. The
// session feeds a list of them (recorders.cpp); a new kind of output is one more class
// behind this and one line there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/shared/audio_block.h"
#include "pc/clock.h"
#include "pc/frame.h"
#include "pc/machine.h"

namespace host {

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

    // How far behind the frames it has taken an output's own writing is, in virtual time: for
    // one whose encoders work through a queue, so that the progress line tells the speed of the
    // slowest part of the run rather than the machine's.
    virtual pc::Time Behind() const { return 0; }

    // What a finished output holds, for the run's last line, which says it in words: the name
    // the user gave it and its figures. Nothing for an output that streams to the user (hash
    // lines, a pipe) or has nothing worth a line.
    struct Written {
        enum class Kind { Video, Frames, Sound, Sheet };
        std::string name;
        Kind kind = Kind::Video;
        uint64_t frames = 0;  // pictures it holds
        pc::Time span = 0;    // of the show's time
        uint64_t bytes = 0;   // on disk; 0 when not counted
        // A video that a player opens to its end, finished whole or as far as it got.
        bool plays = false;
    };
    virtual std::optional<Written> Wrote() const { return std::nullopt; }
};

}  // namespace host
