// The CPU's scaling must give the GPU's picture: each plan carried out on a frame of noise (every
// pixel unlike its neighbours, so any tap off by one shows) and compared with the plan followed
// through the GPU's sampling rules.
#include "host/window/plan_scaler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "support/scaling_model.h"

namespace host {
namespace {

TEST(PlanScaler, GivesThePictureThePlanSamplesOnAGpu) {
    const struct {
        Scaling mode;
        Size source, output;
    } cases[] = {
        {Scaling::Sharp, {320, 200}, {960, 720}},   {Scaling::Sharp, {320, 200}, {320, 240}},
        {Scaling::Sharp, {320, 200}, {1920, 1080}}, {Scaling::Sharp, {320, 200}, {1013, 777}},
        {Scaling::Sharp, {640, 400}, {960, 720}},   {Scaling::Sharp, {640, 400}, {320, 240}},
        {Scaling::Integer, {320, 200}, {960, 720}}, {Scaling::Nearest, {320, 200}, {960, 720}},
    };
    std::mt19937 random(1);
    PlanScaler scaler;  // one for all, as the window keeps it across sizes
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << ", " << c.source.width << "x"
                     << c.source.height << " into " << c.output.width << "x" << c.output.height);
        std::vector<uint32_t> source(static_cast<size_t>(c.source.width * c.source.height));
        std::vector<uint8_t> rgb;
        for (uint32_t& pixel : source) {
            pixel = random() & 0xFFFFFF;
            rgb.insert(rgb.end(), {static_cast<uint8_t>(pixel >> 16),
                                   static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)});
        }
        const ScalingPlan plan = PlanScaling(c.mode, c.source, c.output);
        std::vector<uint32_t> out(static_cast<size_t>(plan.target.width * plan.target.height));
        scaler.Scale(source.data(), c.source, plan, out.data(), plan.target.width * 4);
        const Size target{plan.target.width, plan.target.height};
        ScalingPlan at_corner = plan;
        at_corner.target.x = at_corner.target.y = 0;
        const std::vector<uint8_t> expected =
            testing_support::PlannedPicture(rgb, c.source, at_corner, target);
        int most = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            for (int channel = 0; channel < 3; ++channel) {
                const int got = static_cast<int>(out[i] >> (16 - 8 * channel) & 0xFF);
                most = std::max(most, std::abs(got - expected[i * 3 + channel]));
            }
        }
        // Rounded to 8 bits once across and once down: a GPU's filter rounds once.
        EXPECT_LE(most, 2);
    }
}

}  // namespace
}  // namespace host
