// The sphere's construction: its stored corners and first and last triangles, and that the
// 324 triangles close up into one surface with every point on the sphere.
#include "intro/assets/sphere_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace intro {
namespace {

TEST(SphereMesh, CornersAndTrianglesAsListed) {
    const Vertex3 corners[] = {{0, -600, 0}, {-283, 200, -490}, {566, 200, 0}, {-283, 200, 490}};
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(SphereVertices[c].x, corners[c].x) << c;
        EXPECT_EQ(SphereVertices[c].y, corners[c].y) << c;
        EXPECT_EQ(SphereVertices[c].z, corners[c].z) << c;
    }
    EXPECT_EQ(SphereFaces[0], (SphereFace{0, 4, 12}));
    EXPECT_EQ(SphereFaces[1], (SphereFace{4, 5, 52}));
    EXPECT_EQ(SphereFaces[2], (SphereFace{4, 52, 12}));
    EXPECT_EQ(SphereFaces[323], (SphereFace{35, 36, 2}));
}

TEST(SphereMesh, EveryPointOnTheSphere) {
    for (const Vertex3& v : SphereVertices) {
        const double length = std::hypot(v.x, v.y, v.z);
        EXPECT_NEAR(length, 600.0, 1.0) << v.x << "," << v.y << "," << v.z;
    }
    // Edge points lie a ninth of the arc apart: the first of edge c0 -> c1 is 600 * 2 sin(w / 18)
    // from c0, w = acos(-1/3) the angle between two corners.
    const double step = 1200.0 * std::sin(std::acos(-1.0 / 3.0) / 18.0);
    const Vertex3 a = SphereVertices[0], b = SphereVertices[4];
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), step, 1.5);
}

// Every edge of the triangle net is shared by exactly two triangles, which run along it in
// opposite directions (one winding for the whole surface), and every vertex is used: a closed
// surface, V - E + F = 164 - 486 + 324 = 2.
TEST(SphereMesh, TrianglesCloseIntoOneSurface) {
    std::map<std::pair<int, int>, int> directed;
    std::set<int> used;
    for (const SphereFace& f : SphereFaces) {
        for (size_t i = 0; i < 3; ++i) {
            ++directed[{f[i], f[(i + 1) % 3]}];
            used.insert(f[i]);
        }
    }
    EXPECT_EQ(used.size(), 164u);
    EXPECT_EQ(directed.size(), 972u);
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u)
            << edge.first << "," << edge.second;
    }
}

}  // namespace
}  // namespace intro
