// The glyph strip's values: every cell holds a letter in 246, shaded towards 253 the further a
// pixel lies from the body, on 254; columns outside the cells are plain background.
#include "intro/assets/glyph_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "intro/display/text_writer.h"

namespace intro {
namespace {

uint8_t StripAt(int x, int y) {
    return GlyphStrip[y * GlyphStripWidth + x];
}

TEST(GlyphStrip, HoldsOnlyBodyEdgeAndBackgroundValues) {
    for (uint8_t v : GlyphStrip) {
        ASSERT_GE(v, GlyphBody);
        ASSERT_LE(v, GlyphBackground);
    }
}

TEST(GlyphStrip, ColumnsInNoCellAreBackground) {
    for (int y = 0; y < GlyphRows; ++y) {
        for (int x : {92, 93})
            EXPECT_EQ(StripAt(x, y), GlyphBackground) << x << "," << y;
        for (int x = 210; x < GlyphStripWidth; ++x)
            ASSERT_EQ(StripAt(x, y), GlyphBackground);
    }
}

TEST(GlyphStrip, EveryLetterHasABodyInsideItsCell) {
    for (uint8_t c = 'a'; c <= 'z'; ++c) {
        const GlyphCell cell = CellOf(c);
        int body = 0;
        for (int y = 0; y < GlyphRows; ++y) {
            for (int x = cell.x; x < cell.x + cell.width; ++x)
                body += StripAt(x, y) == GlyphBody;
        }
        EXPECT_GE(body, 12) << c;
    }
}

// Within each cell, the shades sorted by the distance to the nearest body pixel of the cell
// never go down: every shade at one distance is at most every shade further out.
TEST(GlyphStrip, EdgesDarkenWithDistanceFromTheBody) {
    std::map<int, std::set<int>> shades_at;  // squared distance -> shades seen there
    for (uint8_t c = 'a'; c <= 'z'; ++c) {
        const GlyphCell cell = CellOf(c);
        for (int y = 0; y < GlyphRows; ++y) {
            for (int x = cell.x; x < cell.x + cell.width; ++x) {
                const uint8_t v = StripAt(x, y);
                if (v == GlyphBody) continue;
                int best = INT_MAX;
                for (int by = 0; by < GlyphRows; ++by) {
                    for (int bx = cell.x; bx < cell.x + cell.width; ++bx) {
                        if (StripAt(bx, by) != GlyphBody) continue;
                        best = std::min(best, (x - bx) * (x - bx) + (y - by) * (y - by));
                    }
                }
                if (v == GlyphBackground) continue;
                shades_at[best].insert(v);
                // Shading touches the body's neighbourhood only.
                EXPECT_LE(best, 8) << c << " " << x << "," << y;
            }
        }
    }
    ASSERT_GE(shades_at.size(), 3u);
    int previous_max = GlyphEdgeFirst;
    for (const auto& [d2, shades] : shades_at) {
        EXPECT_GE(*shades.begin(), previous_max) << "at squared distance " << d2;
        previous_max = *shades.rbegin();
    }
    // The edges use the whole range.
    std::set<int> all;
    for (const auto& [d2, shades] : shades_at)
        all.insert(shades.begin(), shades.end());
    EXPECT_EQ(*all.begin(), GlyphEdgeFirst);
    EXPECT_EQ(*all.rbegin(), GlyphEdgeLast);
}

}  // namespace
}  // namespace intro
