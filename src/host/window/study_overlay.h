// F3's overlay: the study view's first lines over the window's picture (the frame, its time and
// effect, the music's place, the six voices with their notes and levels), in the host's console
// font. The host draws it over the scaled picture in the window alone: the PC's frame, F12's
// screenshots and every file stay as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/shared/scaling.h"
#include "pc/frame.h"

namespace host {

// Text in code page 437, the console font's order.
struct StudyLines {
    std::string frame;  // "frame 2999  42.803 s  logo-reveal"
    std::string song;   // "order 5  pattern 4  row 33  tick 5", or "no music yet"
    struct Voice {
        std::string label;  // "2 F-2"; "2 ---" before its channel's first note
        int level = 0;      // 0 to kLevelSteps, the page's meter: the volume's top 48 dB
        bool running = false;
        bool operator==(const Voice&) const = default;
    };
    std::vector<Voice> voices;  // none without a card
    bool operator==(const StudyLines&) const = default;

    static constexpr int kLevelSteps = 40;
};

StudyLines StudyLinesOf(const pc::Frame& frame);

// 0xAARRGGBB pixels, row after row, the alpha not multiplied in.
struct OverlayImage {
    Size size;
    std::vector<uint32_t> pixels;
};

// How many times the font's own size the overlay is drawn over a picture `picture_height`
// pixels tall: 8 x 16 glyphs up to 959 lines, as a text screen's on a monitor, and a whole
// factor more for each 480 lines beyond, so that it stays as legible and as small a part of
// the picture at any size.
int OverlayScale(int picture_height);

// How far the overlay stays from the picture's edges: a margin of its own pixels at `scale`.
int OverlayMargin(int scale);

// Draws `lines` at `scale` onto their dark box, cut to `room` (what the picture leaves from
// the overlay's corner): nothing at all when there is no room.
void DrawStudyOverlay(const StudyLines& lines, int scale, Size room, OverlayImage& out);

}  // namespace host
