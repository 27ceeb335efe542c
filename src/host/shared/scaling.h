// How a frame is enlarged into the window: where it lands and through which steps, worked
// out from the sizes alone so it can be checked without a display.
#pragma once

#include <optional>
#include <string_view>

namespace host {

enum class Scaling {
    Sharp,    // whole-factor nearest enlargement, then a linear step to the exact 4:3 size
    Integer,  // whole factors only, the nearest to 4:3 that fit, black borders around
    Nearest,  // nearest neighbour straight to the 4:3 size
};

// "sharp", "integer", "nearest"; nothing for any other name.
std::optional<Scaling> ScalingNamed(std::string_view name);

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct ScalingPlan {
    // The source enlarged by whole factors, nearest neighbour; the source's own size when it
    // is not enlarged first.
    Size prescaled;
    // Where the picture goes in the output; the rest is black.
    Rect target;
    // Whether `prescaled` is filtered linearly onto `target` (else nearest neighbour).
    bool linear = false;
};

// A VGA's modes all fill a 4:3 monitor: 320 x 200 and 640 x 400 alike are 320 x 240 of
// square pixels.
constexpr int kAspectWidth = 320;
constexpr int kAspectHeight = 240;

// The largest 4:3 rectangle in `output`, centred.
Rect AspectRect(Size output);

ScalingPlan PlanScaling(Scaling mode, Size source, Size output);

}  // namespace host
