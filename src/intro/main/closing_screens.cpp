// The closing screens. The glyphs are shaded in entries 246..253, which the title picture's
// palette holds as a green ramp; its entry 254, the glyph cells' background, is made black
// so the cells melt into the cleared screen.
#include "intro/main/closing_screens.h"

#include <algorithm>
#include <initializer_list>

#include "intro/assets/pictures.h"
#include "intro/display/frame_timer.h"
#include "intro/display/palette.h"
#include "intro/display/text_writer.h"
#include "intro/display/vga.h"
#include "intro/main/wait_retrace.h"
#include "pc/platform.h"

namespace intro {
namespace {

constexpr uint32_t PauseMicroseconds = 3'000'000;
constexpr uint8_t GlyphCellEntry = 254;

// (30, 60), (30, 85) and (30, 110) as frame-buffer offsets.
constexpr uint16_t FirstLine = 19230;
constexpr uint16_t SecondLine = 27230;
constexpr uint16_t ThirdLine = 35230;

constexpr auto Animals = LengthPrefixed("no real animals were harmed during*");
constexpr auto Making = LengthPrefixed("the making of this intro only some*");
constexpr auto Teddybears = LengthPrefixed("stuffed teddybears*");
constexpr auto Thanks = LengthPrefixed(" ultrahypermegathanks to gorsek*");
constexpr auto Friendliness = LengthPrefixed("     for their friendliness*");
constexpr auto TheEnd = LengthPrefixed("              the end*");

struct Line {
    uint16_t offset;
    const uint8_t* text;
};

// One level a retrace, 33 steps from level `from` to level `to`, both included.
void Fade(const Palette& palette, int from, int to) {
    const int step = from < to ? 1 : -1;
    for (int level = from; level != to + step; level += step) {
        WaitRetrace();
        FadePalette(static_cast<uint8_t>(level), 1, 255, palette);
    }
}

void ShowScreen(std::initializer_list<Line> lines, const Palette& palette, bool remove_timer) {
    for (const Line& line : lines)
        DrawText(line.offset, line.text);
    Fade(palette, 0, 32);
    // The sphere removed the frame timer already; this second removal changes nothing.
    if (remove_timer) RemoveFrameTimer();
    pc::BiosWait(PauseMicroseconds);
    Fade(palette, 32, 0);
}

}  // namespace

void RunClosingScreens() {
    pc::BiosSetVideoMode(Mode13h);
    // Entries 1..255 take the colour the last effect faded to; the texts are drawn on it.
    FillPalette(1, 255);
    FadeColor = {0, 0, 0};

    // The title picture's palette with the glyph cells' background black. The built-in
    // picture stays as it is; this copy is the one the screens fade through.
    Palette palette;
    const PaletteView title = TitlePalette();
    std::copy(title.begin(), title.end(), palette.begin());
    for (int c = 0; c < 3; ++c)
        palette[3 * GlyphCellEntry + c] = 0;

    ShowScreen(
        {{FirstLine, Animals.data()}, {SecondLine, Making.data()}, {ThirdLine, Teddybears.data()}},
        palette, true);
    pc::FillVideo(0, 0, ScreenBytes);
    ShowScreen({{FirstLine, Thanks.data()}, {SecondLine, Friendliness.data()}}, palette, false);
    pc::FillVideo(0, 0, ScreenBytes);
    ShowScreen({{FirstLine, TheEnd.data()}}, palette, false);
}

}  // namespace intro
