// The integer rotation shared by both object effects: three angles in 512ths of a turn, 16.16
// sine and cosine tables, one translation per call. Each effect owns one instance.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

// A vertex in object units (or, after a transform, in view or screen units).
struct Vertex3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

// What an instance does after the rotation and translation.
enum class Projection {
    None,         // the caller divides by depth itself, face by face
    Perspective,  // x and y divided by depth, 256 units to the pixel
};

struct MeshTransform {
    Projection projection = Projection::None;
    std::array<int32_t, 512> RotationSine{};    // 16.16
    std::array<int32_t, 512> RotationCosine{};  // 16.16
    // The owner adds to and subtracts from these freely; each transform reduces them to 0..511.
    uint16_t AngleX = 0;
    uint16_t AngleY = 0;
    uint16_t AngleZ = 0;
};

extern MeshTransform SphereTransform;  // the spinning object's
extern MeshTransform WireTransform;    // the echo object's

// Fills the instance's tables; called once per instance at start-up.
void InitMeshTransform(MeshTransform& transform);

// Turns count vertices of source into destination, about z, then y, then x. Each vertex is read
// whole before its result is written, so the arrays may be the same.
void TransformVertices(MeshTransform& transform, const Vertex3* source, Vertex3* destination,
                       uint16_t count, uint16_t tx, uint16_t ty, uint16_t tz);

}  // namespace intro
