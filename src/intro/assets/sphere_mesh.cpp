// The sphere, built by its rule once as the program loads. Every point is a spherical
// interpolation between exact points, so each coordinate is rounded once, when it is stored;
// the faces are pure index arithmetic and are fixed at compile time.
#include "intro/assets/sphere_mesh.h"

#include <cmath>
#include <numbers>

namespace intro {
namespace {

constexpr int Divisions = 9;                 // grid rows of a face
constexpr int EdgePoints = Divisions - 1;    // inner points of an edge
constexpr int FirstEdgeVertex = 4;           // after the four corners
constexpr int FirstInnerVertex = 4 + 6 * 8;  // after the six edges
constexpr int InnerPerFace = 28;             // rows 2..8 hold 1..7 inner points

// The tetrahedron's edges in the order their points are numbered, each from its first corner.
constexpr std::array<std::array<int, 2>, 6> Edges = {
    {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {3, 1}}};
// Its faces as (apex, left corner, right corner).
constexpr std::array<std::array<int, 3>, 4> Faces = {{{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}}};

// The vertex at step k of 9 from corner a toward corner b, whichever way the edge is listed.
constexpr int EdgeVertex(int a, int b, int k) {
    if (k == 0) return a;
    if (k == Divisions) return b;
    for (int e = 0; e < 6; ++e) {
        const int base = FirstEdgeVertex + EdgePoints * e;
        if (Edges[e][0] == a && Edges[e][1] == b) return base + k - 1;
        if (Edges[e][0] == b && Edges[e][1] == a) return base + (Divisions - k) - 1;
    }
    return -1;
}

// P(r, j) of face f: row r from the apex, j from the left side.
constexpr int GridVertex(int f, int r, int j) {
    const auto& face = Faces[static_cast<size_t>(f)];
    if (j == 0) return EdgeVertex(face[0], face[1], r);
    if (j == r) return EdgeVertex(face[0], face[2], r);
    if (r == Divisions) return EdgeVertex(face[1], face[2], j);
    // Rows 2..r-1 hold 1..r-2 inner points before this row's.
    return FirstInnerVertex + InnerPerFace * f + (r - 2) * (r - 1) / 2 + (j - 1);
}

constexpr std::array<SphereFace, SphereFaceCount> BuildFaces() {
    std::array<SphereFace, SphereFaceCount> faces{};
    size_t n = 0;
    auto add = [&](int a, int b, int c) {
        faces[n++] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)};
    };
    for (int f = 0; f < 4; ++f)
        for (int r = 0; r < Divisions; ++r)
            for (int j = 0; j <= r; ++j) {
                add(GridVertex(f, r, j), GridVertex(f, r + 1, j), GridVertex(f, r + 1, j + 1));
                if (j < r)
                    add(GridVertex(f, r, j), GridVertex(f, r + 1, j + 1), GridVertex(f, r, j + 1));
            }
    return faces;
}

struct Point {
    double x, y, z;
};

Point Scaled(Point p, double s) {
    return {p.x * s, p.y * s, p.z * s};
}

// The point at fraction t from p to q on the sphere: the spherical interpolation of their
// directions, scaled to the radius.
Point Slerp(Point p, Point q, double t) {
    const double lp = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const double lq = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    p = Scaled(p, 1.0 / lp);
    q = Scaled(q, 1.0 / lq);
    const double omega = std::acos(p.x * q.x + p.y * q.y + p.z * q.z);
    const double a = std::sin((1.0 - t) * omega) / std::sin(omega);
    const double b = std::sin(t * omega) / std::sin(omega);
    return {(a * p.x + b * q.x) * SphereRadius, (a * p.y + b * q.y) * SphereRadius,
            (a * p.z + b * q.z) * SphereRadius};
}

Vertex3 Rounded(Point p) {
    return {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y)),
            static_cast<int32_t>(std::lround(p.z))};
}

std::array<Vertex3, SphereVertexCount> BuildVertices() {
    // A regular tetrahedron in the sphere: c0 at the top, the other three on the plane y = 200.
    const double r = SphereRadius * std::sqrt(8.0) / 3.0;
    const double third = 2.0 * std::numbers::pi / 3.0;
    const std::array<Point, 4> corners = {{{0, -SphereRadius, 0},
                                           {r * std::cos(2 * third), 200, r * std::sin(2 * third)},
                                           {r, 200, 0},
                                           {r * std::cos(third), 200, r * std::sin(third)}}};
    std::array<Vertex3, SphereVertexCount> vertices{};
    for (size_t c = 0; c < 4; ++c)
        vertices[c] = Rounded(corners[c]);
    for (size_t e = 0; e < 6; ++e)
        for (int k = 1; k <= EdgePoints; ++k)
            vertices[FirstEdgeVertex + EdgePoints * e + static_cast<size_t>(k - 1)] =
                Rounded(Slerp(corners[static_cast<size_t>(Edges[e][0])],
                              corners[static_cast<size_t>(Edges[e][1])], k / double{Divisions}));
    for (size_t f = 0; f < 4; ++f) {
        const Point apex = corners[static_cast<size_t>(Faces[f][0])];
        const Point left = corners[static_cast<size_t>(Faces[f][1])];
        const Point right = corners[static_cast<size_t>(Faces[f][2])];
        for (int row = 2; row < Divisions; ++row) {
            const Point start = Slerp(apex, left, row / double{Divisions});
            const Point end = Slerp(apex, right, row / double{Divisions});
            for (int j = 1; j < row; ++j)
                vertices[static_cast<size_t>(GridVertex(static_cast<int>(f), row, j))] =
                    Rounded(Slerp(start, end, j / static_cast<double>(row)));
        }
    }
    return vertices;
}

}  // namespace

const std::array<Vertex3, SphereVertexCount> SphereVertices = BuildVertices();
constinit const std::array<SphereFace, SphereFaceCount> SphereFaces = BuildFaces();

}  // namespace intro
