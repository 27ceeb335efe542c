// The spinning object's sphere: a tetrahedron's four faces cut into a 9 x 9 triangle grid
// each and blown out onto a sphere of radius 600, 164 vertices and 324 triangles.
#pragma once

#include <array>
#include <cstdint>

#include "intro/effects/objects/mesh_transform.h"

namespace intro {

constexpr int SphereVertexCount = 164;
constexpr int SphereFaceCount = 324;
constexpr int32_t SphereRadius = 600;

using SphereFace = std::array<uint16_t, 3>;  // indices into SphereVertices

extern const std::array<Vertex3, SphereVertexCount> SphereVertices;
extern const std::array<SphereFace, SphereFaceCount> SphereFaces;

}  // namespace intro
