// Speed of the frame digests that --hash and --verify make: one frame at a time, and frames
// side by side. Counters give frames per wall second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/shared/frame_hash.h"

namespace {

// Times frame hashing on made-up graphics frames, through the single-frame call and through the
// batch call. Both benchmarks build their frames before the timed loop, so the loop holds the
// digest work alone, and both report frames_per_s so that their rates compare directly.
std::vector<std::unique_ptr<pc::Frame>> GraphicsFrames(size_t count) {
    std::vector<std::unique_ptr<pc::Frame>> frames;
    // Carried on from frame to frame, so the frames of a batch differ while each run gets the same
    // ones.
    uint32_t seed = 1;
    for (size_t i = 0; i < count; ++i) {
        auto frame = std::make_unique<pc::Frame>();
        frame->mode = pc::Frame::Mode::Graphics;
        for (uint8_t& pixel : frame->pixels)
            pixel = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
        frames.push_back(std::move(frame));
    }
    return frames;
}

void BM_FrameDigest(benchmark::State& state) {
    const auto frames = GraphicsFrames(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(host::FrameDigest(*frames[0]));
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameDigest)->Unit(benchmark::kMicrosecond);

void BM_FrameDigestsSideBySide(benchmark::State& state) {
    const auto frames = GraphicsFrames(static_cast<size_t>(state.range(0)));
    // Borrowed pointers: `frames` keeps ownership and has to outlive the batch.
    std::vector<const pc::Frame*> batch;
    for (const auto& frame : frames)
        batch.push_back(frame.get());
    std::vector<uint64_t> digests(batch.size());
    for (auto _ : state) {
        host::FrameDigests(batch, digests);
        benchmark::DoNotOptimize(digests.data());
    }
    // An iteration hashes the whole batch: 100 iterations with an argument of 16 count as 1600
    // frames.
    state.counters["frames_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * batch.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameDigestsSideBySide)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
