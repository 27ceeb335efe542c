// The lines come from the frame's counters through the trace's own reading of them
// (shared/frame_trace.h), so the overlay says what --trace and the page's study view say.
#include "host/window/study_overlay.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "host/shared/console_font.h"
#include "host/shared/frame_trace.h"

namespace host {
namespace {

// In the font's own pixels, before the scale: the box's padding, the gap above the voices'
// row, their cells, and the meters under their labels.
constexpr int kPadding = 4;
constexpr int kVoicesGap = 2;
constexpr int kVoiceCellColumns = 6;  // "0 C-4" and a space
constexpr int kMeterGap = 2;
constexpr int kMeterHeight = 5;
constexpr int kMargin = 4;

// The text screen's colours: a dimmed picture under the box, white text, a stopped voice grey,
// a running one's meter light green on a dark track.
constexpr uint32_t kBox = 0xB0000000;
constexpr uint32_t kText = 0xFFFFFFFF;
constexpr uint32_t kStopped = 0xFFAAAAAA;
constexpr uint32_t kTrack = 0xFF303030;
constexpr uint32_t kMeter = 0xFF55FF55;
constexpr uint32_t kStoppedMeter = 0xFF808080;

// The page's meter (web/study.js): the GF1's log volume, 4095 full scale and about 6 dB less
// for each 256 below, shown over its top 48 dB.
int Level(uint16_t volume) {
    const double fraction = 1 + (static_cast<double>(volume) - 4095) / 256 * 6.02 / 48;
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * StudyLines::kLevelSteps));
}

class Canvas {
  public:
    Canvas(OverlayImage& image, int scale) : image_(image), scale_(scale) {}

    // A rectangle in the font's pixels, cut to the image.
    void Fill(int x, int y, int width, int height, uint32_t colour) {
        const int left = std::max(0, x * scale_), top = std::max(0, y * scale_);
        const int right = std::min(image_.size.width, (x + width) * scale_);
        const int bottom = std::min(image_.size.height, (y + height) * scale_);
        for (int row = top; row < bottom; ++row) {
            uint32_t* line = &image_.pixels[static_cast<size_t>(row) * image_.size.width];
            std::fill(line + left, line + std::max(left, right), colour);
        }
    }

    void Text(int x, int y, const std::string& text, uint32_t colour) {
        for (const char c : text) {
            const uint8_t* glyph =
                &ConsoleFont[static_cast<size_t>(static_cast<uint8_t>(c)) * kConsoleGlyphHeight];
            for (int row = 0; row < kConsoleGlyphHeight; ++row) {
                for (int column = 0; column < kConsoleGlyphWidth; ++column) {
                    if (glyph[row] & (0x80 >> column)) Fill(x + column, y + row, 1, 1, colour);
                }
            }
            x += kConsoleGlyphWidth;
        }
    }

  private:
    OverlayImage& image_;
    int scale_;
};

}  // namespace

StudyLines StudyLinesOf(const pc::Frame& frame) {
    const pc::FrameCounters& c = frame.counters;
    StudyLines lines;
    // The trace's microseconds to the millisecond, as the page shows them.
    const uint64_t ms = ((frame.time + 500) / 1000 + 500) / 1000;
    const std::string effect = c.effect[0] ? c.effect.data() : "before the show";
    char text[96];
    std::snprintf(text, sizeof text, "frame %" PRIu64 "  %" PRIu64 ".%03" PRIu64 " s  %s",
                  frame.number, ms / 1000, ms % 1000, effect.c_str());
    lines.frame = text;
    if (c.song_playing) {
        std::snprintf(text, sizeof text, "order %u  pattern %u  row %u  tick %u", c.song.order,
                      c.song.pattern, c.song.row, c.song.tick);
        lines.song = text;
    } else {
        lines.song = "no music yet";
    }
    if (c.card) {
        for (int v = 0; v < kTracedVoices; ++v) {
            const TracedVoice voice = TracedVoiceOf(c, v);
            lines.voices.push_back({std::to_string(v) + " " +
                                        (voice.noted ? NoteName(voice.note) : std::string("---")),
                                    Level(voice.volume), voice.running});
        }
    }
    return lines;
}

int OverlayScale(int picture_height) {
    return std::max(1, picture_height / 480);
}

int OverlayMargin(int scale) {
    return kMargin * scale;
}

void DrawStudyOverlay(const StudyLines& lines, int scale, Size room, OverlayImage& out) {
    const int voices_top = kPadding + 2 * kConsoleGlyphHeight + kVoicesGap;
    const int meters_top = voices_top + kConsoleGlyphHeight + kMeterGap;
    const size_t columns =
        std::max({lines.frame.size(), lines.song.size(),
                  lines.voices.empty() ? 0 : lines.voices.size() * kVoiceCellColumns - 1});
    const int width = 2 * kPadding + static_cast<int>(columns) * kConsoleGlyphWidth;
    const int height = (lines.voices.empty() ? voices_top : meters_top + kMeterHeight) + kPadding;
    out.size = {std::clamp(width * scale, 0, std::max(0, room.width)),
                std::clamp(height * scale, 0, std::max(0, room.height))};
    out.pixels.assign(static_cast<size_t>(out.size.width) * out.size.height, kBox);
    if (out.pixels.empty()) {
        out.size = {};
        return;
    }
    Canvas canvas(out, scale);
    canvas.Text(kPadding, kPadding, lines.frame, kText);
    canvas.Text(kPadding, kPadding + kConsoleGlyphHeight, lines.song, kText);
    int x = kPadding;
    for (const StudyLines::Voice& voice : lines.voices) {
        canvas.Text(x, voices_top, voice.label, voice.running ? kText : kStopped);
        canvas.Fill(x, meters_top, StudyLines::kLevelSteps, kMeterHeight, kTrack);
        canvas.Fill(x, meters_top, voice.level, kMeterHeight,
                    voice.running ? kMeter : kStoppedMeter);
        x += kVoiceCellColumns * kConsoleGlyphWidth;
    }
}

}  // namespace host
