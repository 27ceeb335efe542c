// The colour rules of the two pictures that the logo reveal, the picture show, the rotozoom
// and the closing screens rely on.
#include "intro/assets/pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace intro {
namespace {

struct Colour {
    int red, green, blue;
    bool operator==(const Colour&) const = default;
};

Colour Entry(PaletteView palette, int entry) {
    return {palette[3 * entry], palette[3 * entry + 1], palette[3 * entry + 2]};
}

constexpr Colour Background{0, 19, 13};

uint8_t Title(int x, int y) {
    return TitlePicture[y * TitleWidth + x];
}
uint8_t Side(int x, int y) {
    return SidePicture[y * SideWidth + x];
}

// The entries that the reveal's last fade takes to the background.
bool FadesAway(int entry) {
    return (entry >= 25 && entry <= 29) || (entry >= 40 && entry <= 223) ||
           (entry >= 240 && entry <= 245);
}

TEST(TitlePicture, NoPixelIsColourZero) {
    for (int i = 0; i < TitlePixelCount; ++i)
        ASSERT_NE(TitlePicture[i], 0) << i;
}

TEST(TitlePicture, BackgroundEntriesAndWhite) {
    for (int entry : {24, 232, 233, 234, 235, 236, 237, 238, 239, 254}) {
        EXPECT_EQ(Entry(TitlePalette(), entry), Background) << entry;
    }
    EXPECT_EQ(Entry(TitlePalette(), 255), (Colour{63, 63, 63}));
}

TEST(TitlePicture, TheGreenRampStandsTwice) {
    EXPECT_EQ(Entry(TitlePalette(), 224), (Colour{40, 48, 39}));
    EXPECT_EQ(Entry(TitlePalette(), 231), (Colour{1, 22, 14}));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Entry(TitlePalette(), 224 + i), Entry(TitlePalette(), 246 + i)) << i;
        if (i > 0) {
            // Darker at every step.
            const Colour a = Entry(TitlePalette(), 223 + i), b = Entry(TitlePalette(), 224 + i);
            EXPECT_LT(b.red + b.green + b.blue, a.red + a.green + a.blue) << i;
        }
    }
}

TEST(TitlePicture, TheLogoUsesItsOwnColoursAndIsShaded) {
    std::set<int> gold;
    int background = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < TitleWidth; ++x) {
            const int v = Title(x, y);
            ASSERT_TRUE((v >= 1 && v <= 24) || (v >= 32 && v <= 39)) << x << "," << y << ": " << v;
            if (v == 24) ++background;
            if (v <= 23) gold.insert(v);
        }
    }
    EXPECT_GT(background, 320 * 50 / 3);
    EXPECT_GE(gold.size(), 20u);  // shaded, not flat
}

TEST(TitlePicture, TheHiddenLineIsOnlyBackgroundColours) {
    int line = 0;
    for (int y = 60; y <= 84; ++y) {
        for (int x = 0; x < TitleWidth; ++x) {
            const int v = Title(x, y);
            ASSERT_GE(v, 232) << x << "," << y;
            ASSERT_LE(v, 239) << x << "," << y;
            line += v == 232;
        }
    }
    EXPECT_GT(line, 300);  // the body pixels of some thirty letters
    // The band's edges are plain background.
    for (int x = 0; x < TitleWidth; ++x) {
        EXPECT_EQ(Title(x, 60), 239);
        EXPECT_EQ(Title(x, 84), 239);
    }
}

TEST(TitlePicture, TheRestFadesAway) {
    for (int y = 50; y < TitleHeight; ++y) {
        if (y == 60) y = 85;
        for (int x = 0; x < TitleWidth; ++x)
            ASSERT_TRUE(FadesAway(Title(x, y))) << x << "," << y;
    }
}

// Colour distance of two entries, in DAC steps summed over the components.
int Distance(int a, int b) {
    const Colour p = Entry(TitlePalette(), a), q = Entry(TitlePalette(), b);
    return std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue);
}

uint8_t Texel(int row, int column) {
    return Title(252 + column, 72 + row);
}

// Across the tile's side seam (column 63 next to column 0) the colours change no more than
// between neighbouring columns inside it; its top rows are background, and its last row,
// which meets them, nearly so.
TEST(TitlePicture, TheRotozoomTileHasNoSeam) {
    auto step = [](int c0, int c1) {
        long sum = 0;
        for (int row = 0; row < 128; ++row)
            sum += Distance(Texel(row, c0), Texel(row, c1));
        return sum;
    };
    long inside = 0;
    for (int c = 0; c < 63; ++c)
        inside += step(c, c + 1);
    EXPECT_LE(step(63, 0), 2 * inside / 63);
    for (int row = 0; row <= 12; ++row) {
        for (int c = 0; c < 64; ++c)
            ASSERT_EQ(Entry(TitlePalette(), Texel(row, c)), Background);
    }
    long bottom = 0;
    for (int c = 0; c < 64; ++c)
        bottom += Distance(Texel(127, c), 24);
    EXPECT_LE(bottom / 64, 6);
}

TEST(SidePicture, SharesTheLogoColoursAndTheBackground) {
    for (int entry = 1; entry <= 47; ++entry) {
        EXPECT_EQ(Entry(SidePalette(), entry), Entry(TitlePalette(), entry)) << entry;
    }
    EXPECT_EQ(Entry(SidePalette(), 85), Background);
}

TEST(SidePicture, LeavesTheRampEntriesToThePictureShow) {
    for (int i = 0; i < SidePixelCount; ++i) {
        ASSERT_FALSE(SidePicture[i] >= 86 && SidePicture[i] <= 175) << i;
        ASSERT_NE(SidePicture[i], 0) << i;
    }
}

TEST(SidePicture, RepeatsTheLogoEndAndHasAColumnBelow) {
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < SideWidth; ++x)
            ASSERT_EQ(Side(x, y), Title(x, y)) << x << "," << y;
    }
    int art = 0;
    for (int y = 50; y < SideHeight; ++y) {
        for (int x = 0; x < SideWidth; ++x)
            art += Side(x, y) != 85;
    }
    EXPECT_GT(art, 100 * 150 / 3);
}

}  // namespace
}  // namespace intro
