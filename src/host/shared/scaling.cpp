// Sharp scaling is the "sharp bilinear" of emulators: after a whole-factor nearest step the
// linear step stretches by less than one prescaled pixel per source pixel, so only the one
// output pixel that straddles each source edge is blended.
#include "host/shared/scaling.h"

#include <algorithm>

namespace host {
namespace {

Rect Centred(Size picture, Size output) {
    return {(output.width - picture.width) / 2, (output.height - picture.height) / 2, picture.width,
            picture.height};
}

// Shrinking by nearest neighbour drops whole rows and columns (text strokes among them);
// filtering keeps a trace of each.
bool Shrinks(Size source, const Rect& target) {
    return target.width < source.width || target.height < source.height;
}

ScalingPlan Sharp(Size source, Size output) {
    ScalingPlan plan;
    plan.target = AspectRect(output);
    plan.prescaled = {source.width * std::max(1, plan.target.width / source.width),
                      source.height * std::max(1, plan.target.height / source.height)};
    plan.linear =
        plan.prescaled.width != plan.target.width || plan.prescaled.height != plan.target.height;
    return plan;
}

// The tallest whole-factor picture whose width factor comes nearest to 4:3 and still fits.
ScalingPlan Integer(Size source, Size output) {
    for (int fy = output.height / source.height; fy >= 1; --fy) {
        // The width that 4:3 asks for at this height, in source widths, rounded half up.
        const int numerator = 2 * fy * source.height * kAspectWidth;
        const int denominator = 2 * kAspectHeight * source.width;
        const int fx = std::max(1, (numerator + denominator / 2) / denominator);
        if (fx * source.width > output.width) continue;
        ScalingPlan plan;
        plan.prescaled = {source.width * fx, source.height * fy};
        plan.target = Centred(plan.prescaled, output);
        return plan;
    }
    return Sharp(source, output);
}

}  // namespace

std::optional<Scaling> ScalingNamed(std::string_view name) {
    if (name == "sharp") return Scaling::Sharp;
    if (name == "integer") return Scaling::Integer;
    if (name == "nearest") return Scaling::Nearest;
    return std::nullopt;
}

Rect AspectRect(Size output) {
    Size picture = output;
    if (output.width * kAspectHeight > output.height * kAspectWidth) {
        picture.width = output.height * kAspectWidth / kAspectHeight;
    } else {
        picture.height = output.width * kAspectHeight / kAspectWidth;
    }
    return Centred(picture, output);
}

ScalingPlan PlanScaling(Scaling mode, Size source, Size output) {
    if (source.width <= 0 || source.height <= 0 || output.width <= 0 || output.height <= 0) {
        return {source, {}, false};
    }
    switch (mode) {
        case Scaling::Sharp:
            return Sharp(source, output);
        case Scaling::Integer:
            return Integer(source, output);
        case Scaling::Nearest:
            break;
    }
    ScalingPlan plan{source, AspectRect(output), false};
    plan.linear = Shrinks(source, plan.target);
    return plan;
}

}  // namespace host
