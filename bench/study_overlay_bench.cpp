// What F3's overlay costs the window's thread for each frame while it is on: its lines made from
// a frame's counters, and drawn into their pixels at the font's own size (up to 959 lines of
// picture) and at twice it (a 1080-line screen). Against 14.3 ms a frame at 70 Hz.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "host/window/study_overlay.h"

namespace {

// A frame of the spinning object's, with the music playing on all six voices.
std::unique_ptr<pc::Frame> BusyFrame() {
    auto frame = std::make_unique<pc::Frame>();
    frame->number = 7222;
    frame->time = 103'057'000'000;
    pc::FrameCounters& c = frame->counters;
    std::strcpy(c.effect.data(), "spinning-object");
    c.song_playing = true;
    c.song = {13, 8, 23, 4};
    c.card = true;
    for (int v = 0; v < 6; ++v) {
        c.voices[v].volume = static_cast<uint16_t>((3500 + 50 * v) << 4);
        c.channel_started[v] = true;
        c.channel_notes[v].note = static_cast<uint8_t>(0x30 + v);
    }
    return frame;
}

void BM_StudyLines(benchmark::State& state) {
    const auto frame = BusyFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(host::StudyLinesOf(*frame));
}
BENCHMARK(BM_StudyLines)->Unit(benchmark::kMicrosecond);

void BM_DrawStudyOverlay(benchmark::State& state) {
    const host::StudyLines lines = host::StudyLinesOf(*BusyFrame());
    host::OverlayImage image;
    const int scale = static_cast<int>(state.range(0));
    for (auto _ : state) {
        host::DrawStudyOverlay(lines, scale, {1920, 1080}, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_DrawStudyOverlay)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
