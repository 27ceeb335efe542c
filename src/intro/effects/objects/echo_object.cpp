// The echo object. Lines are drawn by adding to the picture's colour indices, so taking one
// off again is the same line with the opposite value, and the picture needs no copy. Only the
// shape and phase of the last sixteen turns are kept: the image of five turns ago is rebuilt
// from them with the angles wound back, and erased right after the frame boundary.
#include "intro/effects/objects/echo_object.h"

#include <cstdlib>

#include "intro/assets/wire_shapes.h"
#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "pc/platform.h"

namespace intro {

std::array<Vertex3, 64> MorphedVertices;

namespace {

constexpr uint16_t ViewDistance = 600;
constexpr int16_t CentreX = 200;  // right of the side picture
constexpr int16_t CentreY = 120;
constexpr int16_t LineValue = 8;
constexpr int16_t EraseValue = 248;  // -8 mod 256
constexpr uint8_t EchoTurns = 5;
constexpr uint8_t HoldTurns = 250;
constexpr uint8_t PhaseStep = 3;
constexpr uint8_t LastShape = 4;

std::array<Vertex3, 64> Projected;
std::array<uint8_t, 16> PhaseHistory;
std::array<uint8_t, 16> ShapeHistory;

void AddPixel(int16_t x, int16_t y, int16_t value) {
    // The address is formed in 16 bits, as the segment wraps.
    const auto offset = static_cast<uint16_t>(y * ScreenPitch + x);
    pc::WriteVideo8(offset, static_cast<uint8_t>(pc::ReadVideo8(offset) + value));
}

void TurnWire(int dx, int dy, int dz) {
    WireTransform.AngleX = static_cast<uint16_t>(WireTransform.AngleX + dx);
    WireTransform.AngleY = static_cast<uint16_t>(WireTransform.AngleY + dy);
    WireTransform.AngleZ = static_cast<uint16_t>(WireTransform.AngleZ + dz);
}

}  // namespace

void MorphShape(uint8_t s, uint8_t t) {
    // Shape s toward shape s + 1, where shape 0 and the one after shape 4 are the point at the
    // origin. The weights add up to 255, not 256, so a held shape sits a hair inside its points.
    static constexpr WireShape Point{};
    const WireShape& from = s == 0 ? Point : WireShapes[s - 1];
    const WireShape& to = s == LastShape ? Point : WireShapes[s];
    const int32_t weight_from = 255 - t, weight_to = t;
    auto blend = [&](int32_t a, int32_t b) { return (a * weight_from + b * weight_to) / 256; };
    for (size_t v = 0; v < WirePointCount; ++v) {
        MorphedVertices[v] = {blend(from[v].x, to[v].x), blend(from[v].y, to[v].y),
                              blend(from[v].z, to[v].z)};
    }
}

void DrawSegment(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t value) {
    if (x0 == x1 && y0 == y1) return;
    AddLine(x0, y0, x1, y1, value);
}

void AddLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t value) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    int err = (dx > dy ? dx : dy) / 2;
    int x = x0, y = y0;
    AddPixel(x0, y0, value);
    if (dy >= dx) {
        for (int i = 0; i < dy; ++i) {
            y += sy;
            err += dx;
            if (err >= dy) {
                err -= dy;
                x += sx;
            }
            AddPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), value);
        }
    } else {
        for (int i = 0; i < dx; ++i) {
            x += sx;
            err += dy;
            if (err >= dx) {
                err -= dx;
                y += sy;
            }
            AddPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), value);
        }
    }
}

void BuildWireImage(uint8_t s, uint8_t t) {
    MorphShape(s, t);
    TransformVertices(WireTransform, MorphedVertices.data(), Projected.data(), 64, 0, 0,
                      ViewDistance);
}

void DrawWireImage(int16_t value) {
    for (size_t k = 0; k < WireSegmentCount; ++k) {
        const Vertex3& a = Projected[2 * k];
        const Vertex3& b = Projected[2 * k + 1];
        DrawSegment(static_cast<int16_t>(a.x + CentreX), static_cast<int16_t>(a.y + CentreY),
                    static_cast<int16_t>(b.x + CentreX), static_cast<int16_t>(b.y + CentreY),
                    value);
    }
}

void EchoObject() {
    WireTransform.AngleX = 0;
    WireTransform.AngleY = 128;
    WireTransform.AngleZ = 0;
    uint32_t n = 0;
    uint8_t h = 0;
    uint8_t t = 0;
    uint8_t s = 0;
    uint8_t p = HoldTurns;

    for (;;) {
        ++n;
        ++h;
        if (p < HoldTurns) {
            ++p;
        } else if (t > 254) {  // 85 steps of 3 reach 255: the morph is done
            t = 0;
            p = 0;
            ++s;
        } else {
            t = static_cast<uint8_t>(t + PhaseStep);
        }
        if (s > LastShape) s = 0;
        // Back at the point: a few turns more take off the last echoes, then the end.
        if (s == 0 && p < EchoTurns) t = 0;
        if (s == 0 && p == EchoTurns) return;

        TurnWire(2, 1, 1);
        PhaseHistory[h & 15] = t;
        ShapeHistory[h & 15] = s;
        BuildWireImage(s, t);
        DrawWireImage(LineValue);

        if (n > EchoTurns) {
            TurnWire(-10, -5, -5);
            const auto old = static_cast<uint8_t>(h - EchoTurns) & 15;
            BuildWireImage(ShapeHistory[old], PhaseHistory[old]);
            WaitFrame();
            DrawWireImage(EraseValue);
            TurnWire(10, 5, 5);
            t = PhaseHistory[h & 15];
            s = ShapeHistory[h & 15];
        }
    }
}

}  // namespace intro
