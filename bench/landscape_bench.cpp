// The landscape: one picture of 1196 blended samples and 22 rows of column spans, as the
// loop draws it many times a frame, and the one-time build of the height map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "intro/effects/landscape/height_map.h"
#include "intro/effects/landscape/landscape.h"
#include "intro/main/random.h"

namespace {

void BM_BuildHeightMap(benchmark::State& state) {
    std::vector<uint8_t> map(intro::HeightMapBytes);
    intro::HeightMap = map.data();
    uint32_t seed = 1;
    for (auto _ : state) {
        std::fill(map.begin(), map.end(), 0);
        intro::SeedRandom(seed++);
        intro::BuildHeightMap();
        benchmark::DoNotOptimize(map.data());
    }
    intro::HeightMap = nullptr;
}
BENCHMARK(BM_BuildHeightMap)->Unit(benchmark::kMicrosecond);

void BM_RenderLandscape(benchmark::State& state) {
    std::vector<uint8_t> map(intro::HeightMapBytes);
    std::vector<uint8_t> buffer(intro::LandscapeBufferBytes);
    intro::HeightMap = map.data();
    intro::LandscapeBuffer = buffer.data();
    intro::SeedRandom(1);
    intro::BuildHeightMap();
    intro::BuildViewRows(30 * 256);
    intro::ViewFrom = 0;
    intro::ViewTo = 0x2A80;
    // Through a whole blend, without reaching the switch to a new target.
    uint8_t phase = 0;
    for (auto _ : state) {
        intro::BlendPhase = phase;
        phase = static_cast<uint8_t>((phase + 1) % 65);
        std::fill_n(buffer.begin(), 75 * intro::LandscapeWidth, 0);
        intro::RenderLandscape(120);
        benchmark::DoNotOptimize(buffer.data());
    }
    intro::HeightMap = nullptr;
    intro::LandscapeBuffer = nullptr;
    state.SetItemsProcessed(state.iterations() * 1196);
}
BENCHMARK(BM_RenderLandscape)->Unit(benchmark::kMicrosecond);

}  // namespace
