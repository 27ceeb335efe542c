// Rows first: each source row is scaled across once, and an output row is a copy of one such
// row or a blend of two, so the per-pixel work is one or two taps, never four.
#include "host/window/plan_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Two bytes at a time in one word: the weights sum to 256, so no byte overflows its 16 bits.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    const uint32_t low = ((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight + 0x00800080) >> 8;
    const uint32_t high =
        (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight + 0x00800080) >> 8;
    return (low & 0x00FF00FF) | ((high & 0x00FF00FF) << 8);
}

// Byte by byte in 16-bit sums, which compilers turn into vector code: a blended row is as
// long as the window is wide.
void BlendRows(const uint32_t* first, const uint32_t* second, uint32_t weight, uint32_t* out,
               int width) {
    const auto* a = reinterpret_cast<const uint8_t*>(first);
    const auto* b = reinterpret_cast<const uint8_t*>(second);
    auto* o = reinterpret_cast<uint8_t*>(out);
    const uint16_t keep = static_cast<uint16_t>(256 - weight);
    const uint16_t take = static_cast<uint16_t>(weight);
    for (size_t i = 0; i < static_cast<size_t>(width) * 4; ++i)
        o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * keep + b[i] * take + 128) >> 8);
}

}  // namespace

void PlanScaler::MakeTaps(int source, int prescaled, int target, bool linear,
                          std::vector<Tap>& taps) {
    const int factor = prescaled / source;  // the nearest step's, in whole pixels
    taps.resize(static_cast<size_t>(target));
    for (int o = 0; o < target; ++o) {
        // The output pixel's centre is at (2o + 1) * prescaled / (2 target) prescaled texels.
        const int64_t centre = int64_t{2 * o + 1} * prescaled;
        const int64_t twice = int64_t{2} * target;
        if (!linear) {
            const int texel = static_cast<int>(std::min<int64_t>(prescaled - 1, centre / twice));
            taps[o] = {texel / factor, texel / factor, 0};
            continue;
        }
        // Linear: between the texels whose centres are either side, half a texel back.
        const int64_t back = centre - target;
        const int64_t left = back >= 0 ? back / twice : -1;
        const int64_t rest = back - left * twice;  // 0 .. twice - 1
        const int a = std::clamp<int>(static_cast<int>(left), 0, prescaled - 1) / factor;
        const int b = std::clamp<int>(static_cast<int>(left) + 1, 0, prescaled - 1) / factor;
        const uint32_t weight = static_cast<uint32_t>((rest * 256 + twice / 2) / twice);
        taps[o] = {a, b, a == b ? 0u : weight};
    }
}

void PlanScaler::ScaleRow(const uint32_t* source, uint32_t* out) const {
    for (int x = 0; x < target_.width; ++x)
        out[x] = source[across_[x].first];
    for (const int x : blended_across_) {
        const Tap& tap = across_[x];
        out[x] = Blend(source[tap.first], source[tap.second], tap.weight);
    }
}

void PlanScaler::Scale(const uint32_t* source, Size source_size, const ScalingPlan& plan,
                       uint32_t* out, int pitch) {
    const Size target{plan.target.width, plan.target.height};
    if (!(source_size == source_) || !(target == target_) || !(plan.prescaled == prescaled_) ||
        plan.linear != linear_) {
        source_ = source_size;
        target_ = target;
        prescaled_ = plan.prescaled;
        linear_ = plan.linear;
        MakeTaps(source_.width, prescaled_.width, target_.width, linear_, across_);
        MakeTaps(source_.height, prescaled_.height, target_.height, linear_, down_);
        blended_across_.clear();
        for (int x = 0; x < target_.width; ++x)
            if (across_[x].weight) blended_across_.push_back(x);
        rows_.resize(static_cast<size_t>(source_.height) * static_cast<size_t>(target_.width));
        row_made_.resize(static_cast<size_t>(source_.height));
    }
    std::fill(row_made_.begin(), row_made_.end(), uint8_t{0});
    const auto row = [&](int y) {
        uint32_t* scaled = &rows_[static_cast<size_t>(y) * static_cast<size_t>(target_.width)];
        if (!row_made_[y]) {
            ScaleRow(&source[static_cast<size_t>(y) * static_cast<size_t>(source_.width)], scaled);
            row_made_[y] = 1;
        }
        return scaled;
    };
    for (int y = 0; y < target_.height; ++y) {
        uint32_t* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                                     static_cast<ptrdiff_t>(y) * pitch);
        const Tap& tap = down_[y];
        const uint32_t* first = row(tap.first);
        if (!tap.weight) {
            std::memcpy(line, first, static_cast<size_t>(target_.width) * 4);
            continue;
        }
        BlendRows(first, row(tap.second), tap.weight, line, target_.width);
    }
}

}  // namespace host
