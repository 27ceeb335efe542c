// The maze tables filled and the sheet and frame in plain memory, as PrecomputeMazeTables
// leaves them, without a machine: enough to cast rays and draw views.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "intro/assets/texture_sheet.h"
#include "intro/effects/maze/maze_tables.h"

namespace intro {

class MazeFixture : public ::testing::Test {
  protected:
    // Every frame byte starts as this, so untouched pixels show.
    static constexpr uint8_t Untouched = 0xEE;

    MazeFixture() : sheet(TextureSheetBytes + TextureSheetSpare, 0), frame(FrameBytes, Untouched) {
        FillMazeTables();
        std::memcpy(sheet.data(), TextureSheetData, TextureSheetBytes);
        TextureSheet = sheet.data();
        RenderBuffer = frame.data();
    }

    uint8_t Pixel(int x, int y) const { return frame[static_cast<size_t>(y * ViewWidth + x)]; }

    std::vector<uint8_t> sheet;
    std::vector<uint8_t> frame;
};

}  // namespace intro
