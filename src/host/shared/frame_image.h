// A frame as an image of palette indices: what the monitor showed, for PNG files and the
// window. Graphics modes are 320 x 200; text mode is drawn with the console font at 640 x 400.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/frame.h"

namespace host {

constexpr int kTextImageWidth = 640;
constexpr int kTextImageHeight = 400;

struct FrameImage {
    uint64_t number = 0;  // the frame's, since power-on
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::array<uint8_t, 768> dac{};
};

// Whether the two show the same picture: the same size, pixels and palette (whatever their
// frame numbers).
bool SamePicture(const FrameImage& a, const FrameImage& b);

// Whether a text frame's cursor is on in frame `number`: it blinks on for 16 frames and off
// for 16.
bool CursorBlinkOn(uint64_t number);

// Fills `image` from `frame` (reusing its storage).
void DrawFrame(const pc::Frame& frame, FrameImage& image);

// The image as 8-bit RGB, 3 bytes a pixel.
void ToRgb(const FrameImage& image, std::vector<uint8_t>& rgb);

}  // namespace host
