// The built-in textures keep to their colours, the ceiling follows its tile formula and
// texture 3 is black.
#include "intro/assets/texture_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace intro {
namespace {

uint8_t Texel(int k, int u, int v) {
    return TextureSheetData[u * 256 + 64 * k + v];
}

TEST(TextureSheet, EachTextureInItsColours) {
    bool black_joint = false;
    for (int u = 0; u < 64; ++u) {
        for (int v = 0; v < 64; ++v) {
            ASSERT_GE(Texel(0, u, v), 128);
            ASSERT_LE(Texel(0, u, v), 143);
            black_joint = black_joint || Texel(0, u, v) == 143;
            ASSERT_GE(Texel(1, u, v), 115);
            ASSERT_LE(Texel(1, u, v), 127);
            // Tile borders at 0, 32 and 63, bevelled in three steps.
            auto e = [](int t) { return std::min({t, std::abs(t - 32), 63 - t}); };
            const int border = std::min(e(u), e(v));
            const uint8_t tile = border == 0 ? 154 : border == 1 ? 151 : border == 2 ? 148 : 146;
            ASSERT_EQ(Texel(2, u, v), tile) << u << "," << v;
            ASSERT_EQ(Texel(3, u, v), 0);
        }
    }
    EXPECT_TRUE(black_joint);
}

}  // namespace
}  // namespace intro
