// F3's overlay on frames made by hand: its lines say what the trace says of the frame, the
// voices' meters follow the page's, and its pixels fit whatever room the picture leaves.
#include "host/window/study_overlay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/shared/console_font.h"

namespace host {
namespace {

pc::Frame FrameAt(uint64_t number, pc::Time time) {
    pc::Frame frame;
    frame.number = number;
    frame.time = time;
    return frame;
}

// A voice's registers: its control (00h) and its 12-bit volume.
pc::GusVoiceState Voice(uint8_t control, int volume) {
    pc::GusVoiceState voice{};
    voice.control = control;
    voice.volume = static_cast<uint16_t>(volume << 4);
    return voice;
}

TEST(StudyOverlay, TheLinesOfAFrame) {
    // Power-on: no effect, no music, no card.
    pc::Frame frame = FrameAt(0, 12'711'000);
    StudyLines lines = StudyLinesOf(frame);
    EXPECT_EQ(lines.frame, "frame 0  0.013 s  before the show");
    EXPECT_EQ(lines.song, "no music yet");
    EXPECT_TRUE(lines.voices.empty());

    // The trace says 42.802500 s (nanoseconds rounded to microseconds), which the page shows
    // as 42.803: rounded from the microseconds, not from the nanoseconds' 42.8024996.
    frame = FrameAt(2999, 42'802'499'600);
    pc::FrameCounters& c = frame.counters;
    std::strcpy(c.effect.data(), "logo-reveal");
    c.song_playing = true;
    c.song = {17, 12, 63, 9};
    c.card = true;
    c.voices[0] = Voice(0x00, 4095);         // running, full
    c.voices[1] = Voice(0x01, 4095);         // stopped where its sample ended
    c.voices[2] = Voice(0x08, 4095 - 512);   // 12 dB down: a quarter
    c.voices[3] = Voice(0x02, 0);            // told to stop, silent
    c.voices[4] = Voice(0x00, 4095 - 2048);  // beyond the meter's 48 dB
    c.voices[6] = Voice(0x00, 4095);         // not the music's
    c.channel_started[0] = c.channel_started[1] = c.channel_started[2] = true;
    c.channel_notes[0].note = 0x40;
    c.channel_notes[1].note = 0x21;
    c.channel_notes[2].note = 254;
    lines = StudyLinesOf(frame);
    EXPECT_EQ(lines.frame, "frame 2999  42.803 s  logo-reveal");
    EXPECT_EQ(lines.song, "order 17  pattern 12  row 63  tick 9");
    const std::vector<StudyLines::Voice> voices = {
        {"0 C-4", 40, true}, {"1 C#2", 40, false}, {"2 ^^", 30, true}, {"3 ---", 0, false},
        {"4 ---", 0, true},  {"5 ---", 0, true},  // registers all zero: running, at volume 0
    };
    EXPECT_EQ(lines.voices, voices);
}

// Whether the overlay's pixel at (x, y) is the text's colour.
bool Lit(const OverlayImage& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y * image.size.width + x)] == 0xFFFFFFFF;
}

TEST(StudyOverlay, DrawnInTheConsoleFontAtAnyScaleAndCutToItsRoom) {
    StudyLines lines;
    lines.frame = "frame 1";
    lines.song = "no music yet";
    OverlayImage image;
    // Its own size: the longer line and the box's padding of 4 around two lines of 8 x 16.
    DrawStudyOverlay(lines, 1, {1000, 1000}, image);
    EXPECT_EQ(image.size, (Size{4 + 12 * 8 + 4, 4 + 2 * 16 + 2 + 4}));
    DrawStudyOverlay(lines, 3, {1000, 1000}, image);
    ASSERT_EQ(image.size, (Size{3 * (4 + 12 * 8 + 4), 3 * (4 + 2 * 16 + 2 + 4)}));
    // The 'f' of "frame", each pixel of the font 3 x 3 of the image.
    const uint8_t* f = &ConsoleFont['f' * kConsoleGlyphHeight];
    int lit = 0;
    for (int y = 0; y < 3 * kConsoleGlyphHeight; ++y) {
        for (int x = 0; x < 3 * kConsoleGlyphWidth; ++x) {
            const bool set = f[y / 3] & (0x80 >> (x / 3));
            EXPECT_EQ(Lit(image, 3 * 4 + x, 3 * 4 + y), set) << x << "," << y;
            lit += set;
        }
    }
    EXPECT_GT(lit, 0);
    // A window too small for it: cut, and nothing at all where there is no room.
    DrawStudyOverlay(lines, 2, {50, 7}, image);
    EXPECT_EQ(image.size, (Size{50, 7}));
    EXPECT_EQ(image.pixels.size(), 50u * 7u);
    DrawStudyOverlay(lines, 1, {-8, 100}, image);
    EXPECT_EQ(image.size, (Size{}));
    EXPECT_TRUE(image.pixels.empty());
}

TEST(StudyOverlay, ItsScaleGrowsWithThePicture) {
    const struct {
        int height, scale;
    } cases[] = {
        {240, 1},  {720, 1},  {959, 1},  // --scale 1 to 3: the font's own size
        {960, 2},  {1080, 2},            // --scale 4, and fullscreen on 1920 x 1080
        {2160, 4},                       // a 4K screen
        {0, 1},                          // a window minimised
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverlayScale(c.height), c.scale) << c.height;
}

}  // namespace
}  // namespace host
