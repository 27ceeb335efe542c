// The maze walk's costs on the host: one view at places along the walk, and the set-up of
// its tables.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bound_machine.h"
#include "intro/assets/texture_sheet.h"
#include "intro/effects/maze/maze_tables.h"
#include "intro/effects/maze/maze_walk.h"
#include "intro/effects/maze/wall_caster.h"

namespace {

// Views along the walk: the look round the left room, corridors, and the approach to the
// black wall.
void BM_RenderView(benchmark::State& state) {
    using namespace intro;
    std::vector<uint8_t> sheet(TextureSheetBytes + TextureSheetSpare);
    std::vector<uint8_t> frame(FrameBytes);
    FillMazeTables();
    std::memcpy(sheet.data(), TextureSheetData, TextureSheetBytes);
    TextureSheet = sheet.data();
    RenderBuffer = frame.data();
    StartWalk();
    WalkRecords(static_cast<uint16_t>(state.range(0)));
    for (auto _ : state) {
        RenderView();
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderView)
    ->Arg(1)
    ->Arg(300)
    ->Arg(600)
    ->Arg(900)
    ->Arg(1200)
    ->Arg(1500)
    ->Arg(1700)
    ->Unit(benchmark::kMicrosecond);

// The whole set-up on a fresh machine each time: mode set, heap blocks, black DAC, tables.
void BM_PrecomputeMazeTables(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = BoundMachine();
        state.ResumeTiming();
        intro::PrecomputeMazeTables();
        state.PauseTiming();
        machine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrecomputeMazeTables)->Unit(benchmark::kMicrosecond);

// The tables alone, without the machine's share.
void BM_FillMazeTables(benchmark::State& state) {
    for (auto _ : state) {
        intro::FillMazeTables();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillMazeTables)->Unit(benchmark::kMicrosecond);

}  // namespace
