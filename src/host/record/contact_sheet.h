// --contact-sheet FILE.png: the whole show at a glance. A header names the run (the program,
// its version, seed and keys, the frames and the time it covers); below it about 48 frames in
// a grid, each at the picture's 4:3 shape and labelled with its frame number, time and effect.
// The first and the last tile are the first and the last frame that show something, not the
// black of a screen yet to be drawn or faded out, and the others are spread evenly between.
// The show does not say beforehand how long it will be, so frames are kept at a spacing that
// doubles whenever the pool fills; the pool holds sixteen times the frames asked for, so the
// nearest kept one is within a sixteenth of the tiles' spacing of its even place.
#pragma once

#include <cstdint>
#include <optional>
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
    // A title line in the console font at twice its size, a line of details and margins.
    static constexpr int kHeaderHeight = 72;

    // Takes the file's lock at once; Failure() says why it could not. Only the frames in
    // `range` (--frames) are shown, spread over the part of it that the run reached. `title`
    // and `details` head the sheet ("intro 0.1.0", "seed 1, keys y25"); the frames and time
    // it covers follow the details.
    ContactSheet(std::string path, int frames = kDefaultFrames, FrameRange range = {},
                 std::string title = "intro", std::string details = {});
    ~ContactSheet() override;

    void TakeFrame(const pc::Frame& frame) override;
    bool WantsPicture(uint64_t number) const override { return range_.Contains(number); }
    void TakeSamples(const AudioBlock&) override {}
    void TakeEffectMark(std::string_view name, bool begin, uint64_t frame) override;
    // Lays out the sheet and writes it.
    void Finish() override;
    std::string Failure() const override { return failure_; }
    std::optional<Written> Wrote() const override;

    // The frames the sheet shows, by number, once the run has ended.
    std::vector<uint64_t> Chosen() const;
    // Whether a picture shows something: enough of its pixels lit to be seen in a tile.
    static bool ShowsSomething(const FrameImage& image);

  private:
    struct Tile {
        uint64_t number = 0;
        pc::Time time = 0;
        std::string effect;
        FrameImage image;
    };
    std::vector<const Tile*> Choose() const;
    std::string Details() const;

    std::string path_;
    int wanted_;
    FrameRange range_;
    std::string title_, details_;
    size_t pool_size_;
    int lock_ = -1;
    std::string effect_ = "questions";  // the one begun last: before the first, the questions
    std::vector<Tile> kept_;            // every step-th frame since the first
    uint64_t step_ = 1;
    // The first and last frames of the run's part, and the first and last that show
    // something (when one does).
    std::optional<Tile> first_, last_, first_shown_, last_shown_;
    bool finished_ = false;
    size_t tiles_ = 0;  // on the sheet written
    std::string failure_;
};

}  // namespace host
