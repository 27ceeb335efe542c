// The wire shapes, written as the rings and segment lists they are drawn from and laid out
// into point pairs at compile time.
#include "intro/assets/wire_shapes.h"

#include <cstddef>

namespace intro {
namespace {

struct Flat {
    int16_t x, y;
};

// Fills a shape segment by segment.
class ShapeWriter {
  public:
    constexpr void Segment(Flat a, int16_t za, Flat b, int16_t zb) {
        shape_[next_++] = {a.x, a.y, za};
        shape_[next_++] = {b.x, b.y, zb};
    }
    constexpr WireShape Done() const { return shape_; }

  private:
    WireShape shape_{};
    std::size_t next_ = 0;
};

constexpr std::array<Flat, 4> Square(int16_t a) {
    const auto n = static_cast<int16_t>(-a);
    return {{{n, n}, {a, n}, {a, a}, {n, a}}};
}

// Every corner of a closed ring to the next, the last back to the first.
template <std::size_t N>
constexpr void Ring(ShapeWriter& w, const std::array<Flat, N>& ring, int16_t z) {
    for (std::size_t k = 0; k < N; ++k)
        w.Segment(ring[k], z, ring[(k + 1) % N], z);
}

constexpr WireShape NestedCubes() {
    ShapeWriter w;
    for (const int16_t a : {int16_t{90}, int16_t{75}}) {
        const auto n = static_cast<int16_t>(-a);
        Ring(w, Square(a), n);
        Ring(w, Square(a), a);
        for (const Flat c : Square(a))
            w.Segment(c, n, c, a);
    }
    // Struts from each inner corner out to the outer one in the same direction.
    for (const int16_t z : {int16_t{-1}, int16_t{1}})
        for (std::size_t k = 0; k < 4; ++k)
            w.Segment(Square(75)[k], static_cast<int16_t>(75 * z), Square(90)[k],
                      static_cast<int16_t>(90 * z));
    return w.Done();
}

constexpr WireShape Cone() {
    constexpr std::array<Flat, 9> half = {{{-150, 0},
                                           {-138, -60},
                                           {-108, -108},
                                           {-60, -138},
                                           {0, -150},
                                           {60, -138},
                                           {108, -108},
                                           {138, -60},
                                           {150, 0}}};
    auto mirrored = [&](std::size_t k) {
        return Flat{half[k].x, static_cast<int16_t>(-half[k].y)};
    };
    constexpr Flat apex = {0, 0};
    constexpr int16_t apex_z = 80;
    ShapeWriter w;
    for (std::size_t k = 0; k < 8; ++k)
        w.Segment(half[k], 0, half[k + 1], 0);
    for (std::size_t k = 0; k < 8; ++k)
        w.Segment(mirrored(k), 0, mirrored(k + 1), 0);
    for (std::size_t k = 0; k <= 8; ++k)
        w.Segment(half[k], 0, apex, apex_z);
    // The two ends of the rim are shared by both halves and already have their lines.
    for (std::size_t k = 1; k <= 7; ++k)
        w.Segment(mirrored(k), 0, apex, apex_z);
    return w.Done();
}

constexpr WireShape Pencil() {
    constexpr std::array<Flat, 8> octagon = {
        {{-16, -50}, {16, -50}, {50, -16}, {50, 16}, {16, 50}, {-16, 50}, {-50, 16}, {-50, -16}}};
    ShapeWriter w;
    Ring(w, octagon, -100);
    Ring(w, octagon, 100);
    for (const Flat o : octagon)
        w.Segment(o, 100, o, -100);
    for (const Flat o : octagon)
        w.Segment(o, 100, Flat{0, 0}, 160);
    return w.Done();
}

constexpr WireShape DoublePyramid() {
    constexpr std::array<Flat, 8> octagon = {{{-50, -150},
                                              {50, -150},
                                              {150, -50},
                                              {150, 50},
                                              {50, 150},
                                              {-50, 150},
                                              {-150, 50},
                                              {-150, -50}}};
    constexpr std::array<Flat, 4> square = Square(50);
    ShapeWriter w;
    Ring(w, octagon, 0);
    Ring(w, square, 80);
    // Each pair of octagon corners leans on the square corner between them.
    for (const int16_t z : {int16_t{80}, int16_t{-80}})
        for (std::size_t k = 0; k < 8; ++k)
            w.Segment(octagon[k], 0, square[(k + 1) / 2 % 4], z);
    Ring(w, square, -80);
    return w.Done();
}

}  // namespace

constinit const std::array<WireShape, WireShapeCount> WireShapes = {NestedCubes(), Cone(), Pencil(),
                                                                    DoublePyramid()};

}  // namespace intro
