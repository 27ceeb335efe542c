// Lays the letters of glyphs.txt into the glyph strip's cells and shades what is around
// each body by its distance to it, lit from the upper left.
#include "glyph_strip/glyph_font.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include "intro/display/text_writer.h"

namespace tools {
namespace {

constexpr int ArtRows = 16;  // rows 2..17 of the cell are drawn; the rest is shading
constexpr int ArtTopRow = 2;
constexpr int Unreached = 1 << 20;

using LetterArt = std::vector<std::string>;

std::map<char, LetterArt> ReadLetters(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::map<char, LetterArt> letters;
    std::string line;
    char current = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.size() == 1) {
            current = line[0];
            if (current < 'a' || current > 'z') throw std::runtime_error("not a letter: " + line);
            letters[current];
            continue;
        }
        if (current == 0) throw std::runtime_error("art before the first letter: " + line);
        letters[current].push_back(line);
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        const auto found = letters.find(c);
        if (found == letters.end()) throw std::runtime_error(std::string("no art for ") + c);
        const int width = intro::CellOf(static_cast<uint8_t>(c)).width;
        if (static_cast<int>(found->second.size()) != ArtRows) {
            throw std::runtime_error(std::string("letter ") + c + " needs 16 rows");
        }
        for (const std::string& row : found->second) {
            if (static_cast<int>(row.size()) != width || row.find_first_not_of(".#") != row.npos) {
                throw std::runtime_error(std::string("letter ") + c + ": bad row '" + row + "'");
            }
        }
    }
    return letters;
}

// The shade of an empty pixel whose nearest body pixel lies dx, dy away (pixel minus body),
// with `sides` of its four neighbours in the body. A pixel held on two or more sides fills
// the inner corner of a step or a curve, so it is nearly body: that rounds the letters. The
// rest darken with distance, one step more on the lower right, the side turned away from
// the light; two pixels out the cell background shows.
uint8_t EdgeShade(int dx, int dy, int sides) {
    const int d2 = dx * dx + dy * dy;
    int level;
    if (d2 == 1 && sides >= 2) {
        level = 1;
    } else if (d2 == 1) {
        level = 3;
    } else if (d2 == 2) {
        level = 5;
    } else if (d2 <= 5 && dx + dy > 0) {
        level = 7;
    } else {
        return intro::GlyphBackground;
    }
    if (dx + dy > 0 && level < 7) ++level;
    return static_cast<uint8_t>(intro::GlyphEdgeFirst - 1 + level);
}

void ShadeCell(const LetterArt& art, int cell_x, int width, std::vector<uint8_t>& strip) {
    auto is_body = [&](int x, int y) {
        const int r = y - ArtTopRow;
        return x >= 0 && x < width && r >= 0 && r < ArtRows &&
               art[static_cast<size_t>(r)][static_cast<size_t>(x)] == '#';
    };
    for (int y = 0; y < intro::GlyphRows; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t value = intro::GlyphBackground;
            if (is_body(x, y)) {
                value = intro::GlyphBody;
            } else {
                // The nearest body pixel of the same cell: cells are copied one by one, so
                // a letter's shading must not lean on its neighbours.
                int best = Unreached, best_dx = 0, best_dy = 0;
                for (int by = 0; by < intro::GlyphRows; ++by) {
                    for (int bx = 0; bx < width; ++bx) {
                        if (!is_body(bx, by)) continue;
                        const int dx = x - bx, dy = y - by;
                        const int d2 = dx * dx + dy * dy;
                        // Of equally near ones, the lit side wins, so a shade never darkens
                        // for a tie.
                        if (d2 < best || (d2 == best && dx + dy < best_dx + best_dy)) {
                            best = d2, best_dx = dx, best_dy = dy;
                        }
                    }
                }
                const int sides =
                    is_body(x - 1, y) + is_body(x + 1, y) + is_body(x, y - 1) + is_body(x, y + 1);
                if (best != Unreached) value = EdgeShade(best_dx, best_dy, sides);
            }
            strip[static_cast<size_t>(y * intro::GlyphStripWidth + cell_x + x)] = value;
        }
    }
}

}  // namespace

std::vector<uint8_t> BuildGlyphStrip(const std::string& art_path) {
    const std::map<char, LetterArt> letters = ReadLetters(art_path);
    std::vector<uint8_t> strip(static_cast<size_t>(intro::GlyphStripWidth * intro::GlyphRows),
                               intro::GlyphBackground);
    for (const auto& [letter, art] : letters) {
        const intro::GlyphCell cell = intro::CellOf(static_cast<uint8_t>(letter));
        ShadeCell(art, cell.x, cell.width, strip);
    }
    return strip;
}

int TextWidth(std::string_view text) {
    int width = 0;
    for (char c : text) {
        width += c == ' ' ? intro::SpaceAdvance : intro::CellOf(static_cast<uint8_t>(c)).width;
    }
    return width;
}

void DrawGlyphText(const std::vector<uint8_t>& strip, std::string_view text, int x, int y,
                   int shift, std::vector<uint8_t>& image, int image_width) {
    for (char c : text) {
        if (c == ' ') {
            x += intro::SpaceAdvance;
            continue;
        }
        if (c < 'a' || c > 'z') throw std::runtime_error(std::string("no glyph for '") + c + "'");
        const intro::GlyphCell cell = intro::CellOf(static_cast<uint8_t>(c));
        for (int r = 0; r < intro::GlyphRows; ++r) {
            for (int i = 0; i < cell.width; ++i) {
                const int v = strip[static_cast<size_t>(r * intro::GlyphStripWidth + cell.x + i)];
                image[static_cast<size_t>((y + r) * image_width + x + i)] =
                    static_cast<uint8_t>(v + shift);
            }
        }
        x += cell.width;
    }
}

std::vector<uint8_t> GlyphRamp() {
    constexpr int first[3] = {40, 48, 39};
    constexpr int last[3] = {1, 22, 14};
    std::vector<uint8_t> ramp;
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 3; ++c) {
            // A straight line, rounded to the nearest step.
            ramp.push_back(static_cast<uint8_t>((first[c] * (7 - i) + last[c] * i + 3) / 7));
        }
    }
    return ramp;
}

}  // namespace tools
