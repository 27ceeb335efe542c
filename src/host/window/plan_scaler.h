// A scaling plan carried out on the CPU, for a window whose OpenGL is itself software (Mesa's
// llvmpipe): scaling 64,000 pixels by a plan's few whole taps costs far less than rasterising
// the window's every pixel through a general shader. The same sampling as the GPU's: nearest
// picks the texel under an output pixel's centre, linear blends the two around it, by 8-bit
// weights as GPUs round them.
#pragma once

#include <cstdint>
#include <vector>

#include "host/shared/scaling.h"

namespace host {

class PlanScaler {
  public:
    // Draws `source` (32-bit pixels, `source_size` of them, row after row) into `out` as `plan`
    // says, `pitch` bytes a row apart; `out` is plan.target's size, its top left at `out`.
    // Any 32-bit format: the four bytes are blended alike.
    void Scale(const uint32_t* source, Size source_size, const ScalingPlan& plan, uint32_t* out,
               int pitch);

  private:
    // The two source pixels an output pixel shows along one axis, and the second's weight
    // out of 256 (0: the first alone).
    struct Tap {
        int first, second;
        uint32_t weight;
    };
    static void MakeTaps(int source, int prescaled, int target, bool linear,
                         std::vector<Tap>& taps);
    void ScaleRow(const uint32_t* source, uint32_t* out) const;

    Size source_, target_, prescaled_;
    bool linear_ = false;
    std::vector<Tap> across_, down_;
    std::vector<int> blended_across_;  // the columns that blend two source pixels
    std::vector<uint32_t> rows_;       // source rows scaled across, made as the rows ask for them
    std::vector<uint8_t> row_made_;    // for this frame
};

}  // namespace host
