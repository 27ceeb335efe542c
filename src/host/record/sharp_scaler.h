// Scales a frame image to a larger (or smaller) RGB picture without blurring it: each output
// pixel is the area-weighted mean of the source pixels it covers, so where the factor is whole
// (a mode-13h pixel as 5 x 6 at 1600 x 1200) every pixel keeps its exact colour, and where it
// is not (text's 640 pixels to 1600, 2.5 each) only the one output pixel on a seam is blended.
#pragma once

#include <cstdint>
#include <vector>

#include "host/shared/frame_image.h"

namespace host {

class SharpScaler {
  public:
    SharpScaler(int width, int height) : width_(width), height_(height) {}

    // Writes `image` at the scaler's size as 0RGB32 pixels (0x00RRGGBB in a native word),
    // `stride` bytes from one row to the next.
    void Scale(const FrameImage& image, uint32_t* out, int stride);

    // The same row by row, for a consumer that can make use of rows that repeat: after
    // Prepare, Row(y) is output row y, either one of the scaler's own rows, the same pointer
    // for every output row that copies that source row, or a blend drawn into `scratch`
    // (Width() pixels).
    void Prepare(const FrameImage& image);
    const uint32_t* Row(int y, uint32_t* scratch) const;

    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    // The source pixels one output pixel covers along one axis and how much of each.
    struct Taps {
        std::vector<int> first;         // first source pixel of output pixel i
        std::vector<int> count;         // how many source pixels it covers
        std::vector<uint32_t> weights;  // `count` weights from offset[i], summing to `total`
        std::vector<int> offset;
        uint32_t total = 0;
        int source = 0;
    };
    static void MakeTaps(int source, int target, Taps& taps);

    int width_;
    int height_;
    Taps across_;
    Taps down_;
    std::vector<uint32_t> rows_;    // the source rows scaled across, one after another
    std::vector<uint32_t> source_;  // one source row in colours
};

}  // namespace host
