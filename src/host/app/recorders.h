// The recorders that a run's options ask for, all made in one place, and fed as one: each
// call the session makes is passed on to every recorder in their order, so a new kind of
// call is one more function here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/app/options.h"
#include "host/record/output_lock.h"
#include "host/record/recorder.h"

namespace host {

class Recorders {
  public:
    void Add(std::unique_ptr<Recorder> recorder);
    // The run's hold on its outputs, kept to its end, when Finish removes what it made and
    // left empty.
    void Hold(std::unique_ptr<OutputClaims> claims) { claims_ = std::move(claims); }
    bool empty() const { return list_.empty(); }
    size_t size() const { return list_.size(); }
    // Each as Recorder says, passed on to every recorder.
    void TakeFrame(const pc::Frame& frame);
    void TakeSamples(const AudioBlock& block);
    void SkipSamples(const AudioBlock& block);
    void TakeCut(pc::Time at, pc::Time length);
    void TakeEffectMark(std::string_view name, bool begin, uint64_t frame);
    void TakeSongPosition(const pc::SongPosition& position);
    void Finish();
    // Whether any of them will look at frame `number`'s picture, or at each voice.
    bool WantsPicture(uint64_t number) const;
    bool KeepsVoices() const;
    // The failure of the first in their order that has failed; empty while all is well.
    std::string Failure() const;
    // How far the slowest of them is behind the frames they have taken.
    pc::Time Behind() const;
    // What those that have something to say hold, once finished, in their order.
    std::vector<Recorder::Written> Wrote() const;

  private:
    std::unique_ptr<OutputClaims> claims_;
    std::vector<std::unique_ptr<Recorder>> list_;
};

// In the order they take each frame. When one cannot start (a folder or file that cannot be
// written, another run's lock, the video module or a codec), the list is empty and `error`
// says why, before the show has begun, and every file is as it was: all outputs are claimed
// before any is replaced, and what the claims created is removed again. `say` tells the user
// what a recorder has to say while the show runs. An output replaces what its file held only
// once it has something to put there, so a run stopped before its first frame, or one that
// records no frame, leaves every file as it was; what the run made for nothing goes again at
// Finish.
Recorders MakeRecorders(const Options& options, std::string& error,
                        std::function<void(const std::string&)> say = nullptr);

}  // namespace host
