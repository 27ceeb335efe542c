// --contact-sheet FILE.png: the whole show at a glance, about 48 frames spread evenly over it
// in a grid, each at the picture's 4:3 shape and labelled with its frame number, time and
// effect. The show does not say beforehand how long it will be, so frames are kept at a
// spacing that doubles whenever four times the number asked for have gathered; the sheet
// takes, for each evenly spaced frame number up to the last frame, the nearest of those.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/record/frame_range.h"
#include "host/record/recorder.h"
#include "host/shared/frame_image.h"

namespace host {

class ContactSheet : public Recorder {
  public:
    static constexpr int kDefaultFrames = 48;
    static constexpr int kTileWidth = 320;  // a 4:3 picture
    static constexpr int kTileHeight = 240;
    static constexpr int kLabelHeight = 20;  // one line of the console font and a margin

    // Takes the file's lock at once; Failure() says why it could not. Only the frames in
    // `range` (--frames) are shown, spread over the part of it that the run reached.
    ContactSheet(std::string path, int frames = kDefaultFrames, FrameRange range = {});
    ~ContactSheet() override;

    void TakeFrame(const pc::Frame& frame) override;
    bool WantsPicture(uint64_t number) const override { return range_.Contains(number); }
    void TakeSamples(const AudioBlock&) override {}
    void TakeEffectMark(std::string_view name, bool begin, uint64_t frame) override;
    // Lays out the sheet and writes it.
    void Finish() override;
    std::string Failure() const override { return failure_; }

    // The frames the sheet shows, by number, once the run has ended.
    std::vector<uint64_t> Chosen() const;

  private:
    struct Tile {
        uint64_t number = 0;
        pc::Time time = 0;
        std::string effect;
        FrameImage image;
    };
    std::vector<const Tile*> Choose() const;

    std::string path_;
    int wanted_;
    FrameRange range_;
    int lock_ = -1;
    std::string effect_;
    std::vector<Tile> kept_;  // every step-th frame since the first
    uint64_t step_ = 1;
    uint64_t first_ = 0;
    bool any_ = false;
    Tile last_;
    bool finished_ = false;
    std::string failure_;
};

}  // namespace host
