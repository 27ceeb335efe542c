// Every source row and column must come out as a band of the same width: the sharp and
// integer plans are followed through the GPU's own sampling rules (nearest picks the texel
// under the pixel's centre, linear blends the two texels around it) and the bands measured.
#include "host/shared/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/scaling_model.h"

namespace host {
namespace {

using testing_support::FollowAxis;
using testing_support::Weights;

struct Bands {
    double least_share = 1e9, most_share = 0;   // output pixels' worth of each source pixel
    int least_solid = 1 << 30, most_solid = 0;  // output pixels showing it alone
    int most_sources_in_a_pixel = 0;
};

// The first and last source pixels are left out: the sampler clamps at the picture's edges.
Bands Measure(const Weights& weights, int source) {
    Bands bands;
    for (int s = 1; s + 1 < source; ++s) {
        double share = 0;
        int solid = 0;
        for (const auto& pixel : weights) {
            share += pixel[s];
            solid += pixel[s] > 1.0 - 1e-9;
        }
        bands.least_share = std::min(bands.least_share, share);
        bands.most_share = std::max(bands.most_share, share);
        bands.least_solid = std::min(bands.least_solid, solid);
        bands.most_solid = std::max(bands.most_solid, solid);
    }
    for (const auto& pixel : weights) {
        const int sources = static_cast<int>(
            std::count_if(pixel.begin(), pixel.end(), [](double w) { return w > 1e-9; }));
        bands.most_sources_in_a_pixel = std::max(bands.most_sources_in_a_pixel, sources);
    }
    return bands;
}

// The window's shader takes the two steps in one: it samples the frame itself, linearly, at a
// point pulled to the texel's centre but near its edges (the same formula as its GLSL).
Weights FollowShader(int source, int factor, int target, bool linear) {
    Weights weights(static_cast<size_t>(target), std::vector<double>(source, 0.0));
    const double solid = 0.5 - 0.5 / factor;
    for (int o = 0; o < target; ++o) {
        const double texel = (o + 0.5) * source / target;
        if (!linear) {
            weights[o][std::min(source - 1, static_cast<int>(texel))] = 1.0;
            continue;
        }
        const double offset = texel - std::floor(texel) - 0.5;
        const double moved =
            std::floor(texel) + 0.5 + (offset - std::clamp(offset, -solid, solid)) * factor;
        const double t = moved - 0.5;
        const int left = static_cast<int>(std::floor(t));
        const double fraction = t - left;
        weights[o][std::clamp(left, 0, source - 1)] += 1.0 - fraction;
        weights[o][std::clamp(left + 1, 0, source - 1)] += fraction;
    }
    return weights;
}

double MostApart(const Weights& a, const Weights& b) {
    double most = 0;
    for (size_t o = 0; o < a.size(); ++o)
        for (size_t s = 0; s < a[o].size(); ++s)
            most = std::max(most, std::abs(a[o][s] - b[o][s]));
    return most;
}

TEST(Scaling, SharpAndIntegerGiveEverySourcePixelTheSameBand) {
    const struct {
        Scaling mode;
        Size source, output;
    } cases[] = {
        {Scaling::Sharp, {320, 200}, {960, 720}},    // the default window: rows 3.6 high
        {Scaling::Sharp, {320, 200}, {320, 240}},    // scale 1
        {Scaling::Sharp, {320, 200}, {1920, 1080}},  // fullscreen, bars at the sides
        {Scaling::Sharp, {320, 200}, {1013, 777}},   // a window resized by hand
        {Scaling::Sharp, {640, 400}, {960, 720}},    // text mode
        {Scaling::Integer, {320, 200}, {1600, 1200}}, {Scaling::Integer, {320, 200}, {960, 720}},
        {Scaling::Integer, {640, 400}, {1920, 1080}},
    };
    for (const auto& c : cases) {
        const ScalingPlan plan = PlanScaling(c.mode, c.source, c.output);
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << ", " << c.source.width << "x"
                     << c.source.height << " into " << c.output.width << "x" << c.output.height);
        const struct {
            int source, prescaled, target;
        } axes[] = {{c.source.width, plan.prescaled.width, plan.target.width},
                    {c.source.height, plan.prescaled.height, plan.target.height}};
        for (const auto& axis : axes) {
            ASSERT_EQ(axis.prescaled % axis.source, 0);
            const Weights weights =
                FollowAxis(axis.source, axis.prescaled, axis.target, plan.linear);
            const Bands bands = Measure(weights, axis.source);
            const double band = static_cast<double>(axis.target) / axis.source;
            // The linear step's sampling spreads a blended pixel's share a little unevenly;
            // nearest neighbour alone is off by up to half a pixel and more.
            EXPECT_NEAR(bands.least_share, band, 0.25);
            EXPECT_NEAR(bands.most_share, band, 0.25);
            EXPECT_LE(bands.most_solid - bands.least_solid, 1);
            // A blend only where two source pixels meet.
            EXPECT_LE(bands.most_sources_in_a_pixel, 2);
            if (band >= 2) {
                EXPECT_GE(bands.least_solid, static_cast<int>(band) - 1);
            }
            // The window's shader takes the two steps in one pass, to the same effect.
            EXPECT_LT(MostApart(weights, FollowShader(axis.source, axis.prescaled / axis.source,
                                                      axis.target, plan.linear)),
                      1e-9);
        }
    }
}

TEST(Scaling, NearestAloneMakesRowsOfUnequalHeight) {
    // What sharp scaling is for: 200 rows into 720 by nearest neighbour are 3 and 4 high.
    const ScalingPlan plan = PlanScaling(Scaling::Nearest, {320, 200}, {960, 720});
    EXPECT_FALSE(plan.linear);
    const Bands bands =
        Measure(FollowAxis(200, plan.prescaled.height, plan.target.height, false), 200);
    EXPECT_EQ(bands.least_share, 3);
    EXPECT_EQ(bands.most_share, 4);
}

TEST(Scaling, Plans) {
    const struct {
        Scaling mode;
        Size source, output;
        Size prescaled;
        Rect target;
        bool linear;
    } cases[] = {
        // Whole factors 3 x 3, then 600 rows stretched to 720.
        {Scaling::Sharp, {320, 200}, {960, 720}, {960, 600}, {0, 0, 960, 720}, true},
        // A wide window: the 4:3 picture centred between black bars.
        {Scaling::Sharp, {320, 200}, {1920, 1080}, {1280, 1000}, {240, 0, 1440, 1080}, true},
        // Text mode into a scale-1 window shrinks: filtered, never by dropping pixels.
        {Scaling::Sharp, {640, 400}, {320, 240}, {640, 400}, {0, 0, 320, 240}, true},
        {Scaling::Nearest, {640, 400}, {320, 240}, {640, 400}, {0, 0, 320, 240}, true},
        {Scaling::Nearest, {320, 200}, {960, 720}, {320, 200}, {0, 0, 960, 720}, false},
        // Mode 13h's pixels are 5:6, so 1600 x 1200 is exactly 5 x 6.
        {Scaling::Integer, {320, 200}, {1600, 1200}, {1600, 1200}, {0, 0, 1600, 1200}, false},
        // No whole factors give 4:3 here: the tallest, with the width factor nearest to it.
        {Scaling::Integer, {320, 200}, {960, 720}, {960, 600}, {0, 60, 960, 600}, false},
        {Scaling::Integer, {320, 200}, {1920, 1080}, {1280, 1000}, {320, 40, 1280, 1000}, false},
        // Too small for any whole factor: falls back to filtering.
        {Scaling::Integer, {640, 400}, {320, 240}, {640, 400}, {0, 0, 320, 240}, true},
    };
    for (const auto& c : cases) {
        const ScalingPlan plan = PlanScaling(c.mode, c.source, c.output);
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << ", " << c.source.width << "x"
                     << c.source.height << " into " << c.output.width << "x" << c.output.height);
        EXPECT_EQ(plan.prescaled, c.prescaled);
        EXPECT_EQ(plan.target, c.target);
        EXPECT_EQ(plan.linear, c.linear);
    }
}

}  // namespace
}  // namespace host
