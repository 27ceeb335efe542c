// The logo reveal. The band is ten overlapping blocks 4 columns apart: moving it one step
// lowers the block at its leading edge and raises the one that falls off its trailing edge,
// so each pixel under it is lowered by 1 to 7, most in the middle. The hidden line's colours
// 232..238 all equal the background until lowered into the green ramp 225..231.
#include "intro/main/logo_reveal.h"

#include <array>

#include "intro/assets/pictures.h"
#include "intro/display/frame_timer.h"
#include "intro/display/palette.h"
#include "intro/display/vga.h"
#include "pc/platform.h"

namespace intro {
namespace {

constexpr int BandBlocks = 10;
constexpr int BlockStep = 4;  // columns between the blocks, and the band's move a frame
constexpr int FadeOutPass = 4;
constexpr uint8_t Backdrop = 85;  // what rows 50 to 199 are left as
constexpr uint16_t BackdropOffset = 50 * ScreenPitch;
constexpr Rgb RevealColour{0, 19, 13};

const Palette BlackPalette{};

void AddToBlock(int x, uint8_t delta) {
    std::array<uint8_t, BlockWidth> row;
    for (int r = 0; r < BlockRows; ++r) {
        const auto offset = static_cast<uint16_t>((BlockTop + r) * ScreenPitch + x);
        pc::ReadVideoBlock(offset, row.data(), BlockWidth);
        for (uint8_t& p : row)
            p = static_cast<uint8_t>(p + delta);
        pc::WriteVideoBlock(offset, row.data(), BlockWidth);
    }
}

}  // namespace

void LowerBlock(int x) {
    AddToBlock(x, 0xFF);
}
void RaiseBlock(int x) {
    AddToBlock(x, 1);
}

void RunLogoReveal() {
    FadeColor = RevealColour;
    pc::OutPort(DacWriteIndex, 1);
    for (int c = 0; c < 3; ++c)
        pc::OutPort(DacData, 0);
    pc::FillVideo(0, 1, ScreenBytes);

    // Black to the background green; then the picture, unseen, for every colour it uses is
    // that green now.
    for (int level = 32; level >= 0; --level) {
        FadePalette(static_cast<uint8_t>(level), 1, 255, BlackPalette);
        WaitFrame();
    }
    pc::WriteVideoBlock(0, TitlePicture, TitlePixelCount);
    for (int i = 0; i < BandBlocks; ++i)
        LowerBlock(BlockStep * i);

    // Pass 0 fades the picture in over its first 32 frames; the leftward sweep of pass 4
    // fades out all but the logo's colours (1 to 23 and 30 to 39).
    int level = 0;
    int pass = 0;
    do {
        for (int p = 10; p <= 73; ++p) {
            LowerBlock(BlockStep * p);
            RaiseBlock(BlockStep * p - BlockStep * BandBlocks);
            WaitFrame();
            if (level < 32 && pass == 0) {
                ++level;
                FadePalette(static_cast<uint8_t>(level), 1, 254, TitlePalette());
            }
            if (pc::BiosKeyAvailable()) return;
        }
        for (int p = 73; p >= 10; --p) {
            LowerBlock(BlockStep * p - BlockStep * BandBlocks);
            RaiseBlock(BlockStep * p);
            WaitFrame();
            if (level > 0 && pass == FadeOutPass) {
                --level;
                FadePalette(static_cast<uint8_t>(level), 40, 215, TitlePalette());
                FadePalette(static_cast<uint8_t>(level), 24, 6, TitlePalette());
            }
        }
        ++pass;
    } while (level != 0);

    pc::FillVideo(BackdropOffset, Backdrop, ScreenBytes - BackdropOffset);
}

}  // namespace intro
