// The wire object that follows the picture show: it grows out of a point, morphs through four
// shapes and shrinks away, spinning, and leaves a trail of its last five images on the picture.
#pragma once

#include <array>
#include <cstdint>

#include "intro/effects/objects/mesh_transform.h"

namespace intro {

// Runs the effect to its end, in mode 13h over the picture, with FrameCount counting.
void EchoObject();

// Shape s (0, the point, to 4) blended toward the next one by t / 256, into MorphedVertices.
void MorphShape(uint8_t s, uint8_t t);
// Adds value (mod 256) to every pixel of the line, both ends included; nothing if the ends meet.
void DrawSegment(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t value);
void AddLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t value);

extern std::array<Vertex3, 64> MorphedVertices;

// One image of the object: shape s at phase t, turned by WireTransform's angles and projected.
void BuildWireImage(uint8_t s, uint8_t t);
// The 32 segments of the image built last, centred at (200, 120), each pixel raised by value.
void DrawWireImage(int16_t value);

}  // namespace intro
