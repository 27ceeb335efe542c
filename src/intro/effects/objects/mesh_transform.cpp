// The mesh transform: twelve 32 x 32-bit products a vertex, each pair summed in 64 bits and
// brought back to 32 by the 16.16 shift, as a 386 does with IMUL and SHRD.
#include "intro/effects/objects/mesh_transform.h"

#include <cmath>

namespace intro {

MeshTransform SphereTransform{.projection = Projection::None};
MeshTransform WireTransform{.projection = Projection::Perspective};

namespace {

constexpr uint16_t AngleMask = 511;
constexpr double DegreesPerRadian = 57.29577951;

// (a * b - c * d) >> 16 or (a * b + c * d) >> 16, the 64-bit sum kept whole until the shift.
int32_t Rotate(int32_t a, int32_t b, int32_t c, int32_t d, bool subtract) {
    const int64_t ab = static_cast<int64_t>(a) * b;
    const int64_t cd = static_cast<int64_t>(c) * d;
    return static_cast<int32_t>((subtract ? ab - cd : ab + cd) >> 16);
}

}  // namespace

void InitMeshTransform(MeshTransform& transform) {
    for (size_t i = 0; i < 512; ++i) {
        // sin and cos of i 512ths of a turn, times 65536; no entry lies on a half.
        const double radians = static_cast<double>(i) * 360.0 / 512.0 / DegreesPerRadian;
        transform.RotationSine[i] = static_cast<int32_t>(std::lround(std::sin(radians) * 65536.0));
        transform.RotationCosine[i] =
            static_cast<int32_t>(std::lround(std::cos(radians) * 65536.0));
    }
}

void TransformVertices(MeshTransform& transform, const Vertex3* source, Vertex3* destination,
                       uint16_t count, uint16_t tx, uint16_t ty, uint16_t tz) {
    transform.AngleX &= AngleMask;
    transform.AngleY &= AngleMask;
    transform.AngleZ &= AngleMask;
    const int32_t sx = transform.RotationSine[transform.AngleX];
    const int32_t cx = transform.RotationCosine[transform.AngleX];
    const int32_t sy = transform.RotationSine[transform.AngleY];
    const int32_t cy = transform.RotationCosine[transform.AngleY];
    const int32_t sz = transform.RotationSine[transform.AngleZ];
    const int32_t cz = transform.RotationCosine[transform.AngleZ];
    const bool project = transform.projection == Projection::Perspective;

    for (uint16_t k = 0; k < count; ++k) {
        const Vertex3 v = source[k];
        const int32_t x1 = Rotate(v.x, cz, v.y, sz, true);
        const int32_t y1 = Rotate(v.x, sz, v.y, cz, false);
        const int32_t x2 = Rotate(x1, cy, v.z, sy, true);
        const int32_t z1 = Rotate(x1, sy, v.z, cy, false);
        const int32_t y2 = Rotate(y1, cx, z1, sx, true);
        const int32_t z2 = Rotate(y1, sx, z1, cx, false);
        Vertex3& out = destination[k];
        if (project) {
            // tx moves the object sideways before the division, ty the picture after it.
            const int32_t depth = z2 + tz;
            out.x = static_cast<int32_t>((static_cast<int64_t>(x2 + tx) * 256) / depth);
            out.y = static_cast<int32_t>((static_cast<int64_t>(y2) * 256) / depth) + ty;
            out.z = depth;
        } else {
            out = {x2 + tx, y2 + ty, z2 + tz};
        }
    }
}

}  // namespace intro
