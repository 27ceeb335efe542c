// Separable box filter: the source rows are scaled across once each, and every output row is
// then a copy of one of them, or a blend of the few it covers.
#include "host/record/sharp_scaler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "host/shared/dac_colour.h"

namespace host {
namespace {

// Colours lie `step` words apart, so one routine serves both axes: step 1 blends along a source
// row, step `width` blends down a column of rows_. The weights sum to `total`, so each channel's
// sum stays within 255 * total and fits 32 bits at picture sizes.
uint32_t Blend(const uint32_t* colours, const uint32_t* weights, int count, size_t step,
               uint32_t total) {
    uint32_t r = 0, g = 0, b = 0;
    for (int k = 0; k < count; ++k) {
        const uint32_t c = colours[static_cast<size_t>(k) * step];
        r += weights[k] * (c >> 16 & 0xFF);
        g += weights[k] * (c >> 8 & 0xFF);
        b += weights[k] * (c & 0xFF);
    }
    // Half the divisor rounds to nearest: 255 and 0 at weights 320 and 320 of 640 give (81600 +
    // 320) / 640 = 128, where plain division gives 127.
    const uint32_t half = total / 2;
    return (r + half) / total << 16 | (g + half) / total << 8 | (b + half) / total;
}

}  // namespace

// Output pixel i spans [i * source, (i + 1) * source) in units where source pixel s spans
// [s * target, (s + 1) * target): each weight is an overlap, and they sum to `source`.
void SharpScaler::MakeTaps(int source, int target, Taps& taps) {
    taps.source = source;
    taps.total = static_cast<uint32_t>(source);
    taps.first.assign(static_cast<size_t>(target), 0);
    taps.count.assign(static_cast<size_t>(target), 0);
    taps.offset.assign(static_cast<size_t>(target), 0);
    taps.weights.clear();
    for (int i = 0; i < target; ++i) {
        const int64_t begin = int64_t{i} * source, end = int64_t{i + 1} * source;
        const int first = static_cast<int>(begin / target);
        // `end` is exclusive. At 320 to 1600, pixel 4 spans [1280, 1600) and 1599 / 1600 keeps it
        // on source pixel 0 alone; without the -1 it would gain a neighbour of weight 0, and the
        // last output pixel would reach past the source.
        const int last = static_cast<int>((end - 1) / target);
        taps.first[static_cast<size_t>(i)] = first;
        taps.count[static_cast<size_t>(i)] = last - first + 1;
        taps.offset[static_cast<size_t>(i)] = static_cast<int>(taps.weights.size());
        for (int s = first; s <= last; ++s) {
            const int64_t overlap =
                std::min(end, int64_t{s + 1} * target) - std::max(begin, int64_t{s} * target);
            taps.weights.push_back(static_cast<uint32_t>(overlap));
        }
    }
}

void SharpScaler::Prepare(const FrameImage& image) {
    // The target size is fixed for the scaler's life, so the taps only depend on the source size
    // and are rebuilt when a frame changes it.
    if (across_.source != image.width) MakeTaps(image.width, width_, across_);
    if (down_.source != image.height) MakeTaps(image.height, height_, down_);
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint8_t* c = &image.dac[i * 3];
        colours[i] = uint32_t{DacTo8(c[0])} << 16 | uint32_t{DacTo8(c[1])} << 8 | DacTo8(c[2]);
    }

    const size_t width = static_cast<size_t>(width_);
    // May move or overwrite the rows, so pointers that Row gave out before this Prepare must not
    // be used after it.
    rows_.resize(static_cast<size_t>(image.height) * width);
    source_.resize(static_cast<size_t>(image.width));
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* indices = &image.indices[static_cast<size_t>(y * image.width)];
        for (int x = 0; x < image.width; ++x)
            source_[static_cast<size_t>(x)] = colours[indices[x]];
        uint32_t* row = &rows_[static_cast<size_t>(y) * width];
        for (size_t x = 0; x < width; ++x) {
            const int first = across_.first[x];
            // A single covered pixel carries the whole weight, so copying it gives what Blend
            // would, without the divisions.
            row[x] = across_.count[x] == 1
                         ? source_[static_cast<size_t>(first)]
                         : Blend(&source_[static_cast<size_t>(first)],
                                 &across_.weights[static_cast<size_t>(across_.offset[x])],
                                 across_.count[x], 1, across_.total);
        }
    }
}

const uint32_t* SharpScaler::Row(int y, uint32_t* scratch) const {
    const size_t width = static_cast<size_t>(width_);
    const size_t i = static_cast<size_t>(y);
    const uint32_t* first = &rows_[static_cast<size_t>(down_.first[i]) * width];
    if (down_.count[i] == 1) return first;
    const uint32_t* weights = &down_.weights[static_cast<size_t>(down_.offset[i])];
    // Walks down the covered rows at column x; they are adjacent in rows_, `width` words apart.
    for (size_t x = 0; x < width; ++x)
        scratch[x] = Blend(first + x, weights, down_.count[i], width, down_.total);
    return scratch;
}

void SharpScaler::Scale(const FrameImage& image, uint32_t* out, int stride) {
    Prepare(image);
    for (int y = 0; y < height_; ++y) {
        // The stride counts bytes, hence the step through uint8_t.
        uint32_t* target = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                                       static_cast<ptrdiff_t>(y) * stride);
        // The target row doubles as scratch, so a blended row is drawn in place and only a row
        // held in rows_ still needs copying.
        const uint32_t* row = Row(y, target);
        if (row != target) std::memcpy(target, row, static_cast<size_t>(width_) * sizeof(uint32_t));
    }
}

}  // namespace host
