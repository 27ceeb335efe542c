// The rotozoom. Each screen row steps two 8.8 texture coordinates, u across the tile's 64
// columns and v down its 128 rows; the pixel step (sx, kx) and the row step (-ky, sy) are at
// right angles, and their lengths are the two zoom factors.
#include "intro/main/rotozoom.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "intro/assets/pictures.h"
#include "intro/display/frame_timer.h"
#include "intro/display/palette.h"
#include "intro/display/vga.h"
#include "intro/main/wait_retrace.h"
#include "pc/platform.h"

namespace intro {

std::array<int16_t, 512> SineTable;
uint8_t* RotozoomTexture = nullptr;

namespace {

constexpr int DrawnRows = 199;  // row 199 is never drawn and keeps what the mode set left
// The tile's place in the title picture.
constexpr int TileLeft = 252;
constexpr int TileTop = 72;
constexpr uint16_t FrameBudget = 1200;

}  // namespace

void BuildSineTable() {
    for (int i = 0; i < 512; ++i) {
        // entry i = round(512 * sin(2 pi i / 512)); no entry lies near a tie.
        SineTable[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(512.0 * std::sin(2.0 * std::numbers::pi * i / 512.0)));
    }
}

RotozoomSteps StepsFor(int16_t angle, int16_t xdiv, int16_t ydiv) {
    const int32_t s = SineTable[static_cast<size_t>(angle & 511)];
    const int32_t k = SineTable[static_cast<size_t>((angle + 128) & 511)];
    // Products in 32 bits, divisions truncating towards zero, results kept to 16 bits.
    return {static_cast<uint16_t>(s * 320 / xdiv), static_cast<uint16_t>(k * 320 / xdiv),
            static_cast<uint16_t>(s * 200 / ydiv), static_cast<uint16_t>(k * 200 / ydiv)};
}

void DrawRotozoomFrame(int16_t angle, int16_t xdiv, int16_t ydiv) {
    const uint8_t* texture = RotozoomTexture;
    const auto [sx, kx, sy, ky] = StepsFor(angle, xdiv, ydiv);
    // The screen centre (159, 99) lands on u = 8000h, v = 4000h. From here on every sum
    // wraps at 16 bits.
    auto U = static_cast<uint16_t>(ky * 100 - sx * 160 + 0x8000);
    auto V = static_cast<uint16_t>(0x4000 - sy * 100 - kx * 160);

    alignas(16) uint16_t texel[ScreenPitch];
    alignas(16) uint8_t row[ScreenPitch];
    for (int y = 0; y < DrawnRows; ++y) {
        U = static_cast<uint16_t>(U - ky);
        V = static_cast<uint16_t>(V + sy);
        // Pixel x is the (x + 1)th step from the row's start. The addresses come first, in a
        // loop the compiler turns into vector adds and masks; the loads follow.
        for (int x = 0; x < ScreenPitch; ++x) {
            const auto step = static_cast<uint16_t>(x + 1);
            const auto u = static_cast<uint16_t>(U + step * sx);
            const auto v = static_cast<uint16_t>(V + step * kx);
            texel[x] = static_cast<uint16_t>(((v & 0xFF00) | (u >> 8)) & TextureMask);
        }
        // Four texels to one 32-bit store, left to right.
        for (int x = 0; x < ScreenPitch; x += 4) {
            const uint32_t quad = static_cast<uint32_t>(texture[texel[x]]) |
                                  static_cast<uint32_t>(texture[texel[x + 1]]) << 8 |
                                  static_cast<uint32_t>(texture[texel[x + 2]]) << 16 |
                                  static_cast<uint32_t>(texture[texel[x + 3]]) << 24;
            std::memcpy(row + x, &quad, 4);
        }
        // The finished row goes to the screen as one block.
        pc::WriteVideoBlock(static_cast<uint16_t>(y * ScreenPitch), row, ScreenPitch);
    }
}

void CutRotozoomTexture(uint8_t* texture) {
    for (int r = 0; r < TextureRows; ++r) {
        std::memcpy(texture + r * TextureStride,
                    TitlePicture + (TileTop + r) * TitleWidth + TileLeft, TextureColumns);
    }
}

void RunRotozoom() {
    BuildSineTable();
    pc::BiosSetVideoMode(Mode13h);
    RotozoomTexture = static_cast<uint8_t*>(pc::HeapAllocate(TextureBytes));
    FadePalette(255, 1, 255, TitlePalette());
    CutRotozoomTexture(RotozoomTexture);
    FrameCount = 0;
    FrameCallback = CountFrame;

    // Three phases drive the swing of the angle and the two zooms.
    uint16_t a = 0, b = 0, c = 127;
    uint16_t total = 0;
    while (total <= FrameBudget) {
        c = static_cast<uint16_t>((c + 6) % 512);
        b = static_cast<uint16_t>((b + 7) % 512);
        a = static_cast<uint16_t>(a + 2);
        // The angle swings between 0 and 512 once every 256 drawn frames.
        const auto angle = static_cast<int16_t>(SineTable[a % 512] / 2 + 256);
        const auto xdiv = static_cast<int16_t>(SineTable[b] + 2000);
        const auto ydiv = static_cast<int16_t>(SineTable[c] + 700);
        DrawRotozoomFrame(angle, xdiv, ydiv);
        WaitRetrace();
        total = static_cast<uint16_t>(total + std::exchange(FrameCount, 0));
    }

    FadeColor = {0, 0, 0};
    for (int level = 32; level >= 0; --level) {
        WaitNextFrame();
        FadePalette(static_cast<uint8_t>(level), 1, 255, TitlePalette());
    }
    pc::HeapFree(RotozoomTexture);
    RotozoomTexture = nullptr;
}

}  // namespace intro
