// A scaling plan followed through a GPU's own sampling rules, on the CPU: nearest picks the
// texel under an output pixel's centre, linear blends the two texels around it, clamped at the
// picture's edges. What the window should show for a frame, to compare its pixels with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/shared/scaling.h"

namespace testing_support {

// weights[o][s]: how much of source pixel s output pixel o shows, along one axis, when the
// source is enlarged by whole factors to `prescaled` (nearest) and that drawn at `target`.
using Weights = std::vector<std::vector<double>>;

inline Weights FollowAxis(int source, int prescaled, int target, bool linear) {
    const int factor = prescaled / source;  // the nearest step repeats each pixel this often
    Weights weights(static_cast<size_t>(target), std::vector<double>(source, 0.0));
    for (int o = 0; o < target; ++o) {
        // The output pixel's centre in prescaled texels.
        const double u = (o + 0.5) * prescaled / target;
        if (!linear) {
            weights[o][std::min(prescaled - 1, static_cast<int>(u)) / factor] = 1.0;
            continue;
        }
        const double t = u - 0.5;
        const int left = static_cast<int>(std::floor(t));
        const double fraction = t - left;
        const int a = std::clamp(left, 0, prescaled - 1);
        const int b = std::clamp(left + 1, 0, prescaled - 1);
        weights[o][a / factor] += 1.0 - fraction;
        weights[o][b / factor] += fraction;
    }
    return weights;
}

// The source pixels an output pixel shows and how much of each, along one axis.
struct Tap {
    int source;
    double weight;
};
inline std::vector<std::vector<Tap>> Taps(const Weights& weights) {
    std::vector<std::vector<Tap>> taps(weights.size());
    for (size_t o = 0; o < weights.size(); ++o)
        for (int s = 0; s < static_cast<int>(weights[o].size()); ++s)
            if (weights[o][s] != 0) taps[o].push_back({s, weights[o][s]});
    return taps;
}

// The window's picture for an RGB image (3 bytes a pixel) under `plan`, black around it.
inline std::vector<uint8_t> PlannedPicture(const std::vector<uint8_t>& rgb, host::Size source,
                                           const host::ScalingPlan& plan, host::Size output) {
    std::vector<uint8_t> out(static_cast<size_t>(output.width * output.height) * 3, 0);
    const auto across =
        Taps(FollowAxis(source.width, plan.prescaled.width, plan.target.width, plan.linear));
    const auto down =
        Taps(FollowAxis(source.height, plan.prescaled.height, plan.target.height, plan.linear));
    for (int y = 0; y < plan.target.height; ++y) {
        for (int x = 0; x < plan.target.width; ++x) {
            double sum[3] = {};
            for (const Tap& row : down[y]) {
                for (const Tap& column : across[x]) {
                    const double w = row.weight * column.weight;
                    const uint8_t* in =
                        &rgb[static_cast<size_t>(row.source * source.width + column.source) * 3];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * in[c];
                }
            }
            uint8_t* pixel =
                &out[static_cast<size_t>((plan.target.y + y) * output.width + plan.target.x + x) *
                     3];
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<uint8_t>(std::lround(sum[c]));
        }
    }
    return out;
}

}  // namespace testing_support
