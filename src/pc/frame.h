// One displayed frame as the VGA hands it out: what the screen showed, with its colours.
#pragma once

#include <array>
#include <cstdint>

#include "pc/clock.h"
#include "pc/frame_counters.h"

namespace pc {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

struct Frame {
    enum class Mode : uint8_t { Text, Graphics };
    Mode mode = Mode::Text;
    uint64_t number = 0;  // frames since power-on
    Time time = 0;        // virtual time of the end of its active display
    // Graphics: one palette index a pixel, row after row.
    std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
    // Text: character in the low byte, attribute in the high byte.
    std::array<uint16_t, kTextColumns * kTextRows> cells{};
    int cursor_column = 0;
    int cursor_row = 0;
    // The 256 DAC entries, red, green, blue, 6 bits each.
    std::array<uint8_t, 768> dac{};
    // Moves on whenever anything the picture is made of (video memory, the text buffer and
    // cursor, the DAC, the CRTC, the mode) may have changed: two frames with the same
    // version show the same picture.
    uint64_t picture_version = 0;
    // What the machine did since the frame before was handed out.
    FrameCounters counters;
};

}  // namespace pc
