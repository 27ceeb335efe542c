// Speed of the palette PNG encoder that --png runs on its workers, on the show's own pictures:
// every 96th frame of the whole show, a hundred of them from every effect. Counters give
// pictures per wall second and the bytes of a file.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "host/record/png_file.h"
#include "intro/main/entry.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

constexpr uint64_t kEvery = 96;

// The show without a card (its pictures are the same), played once for every benchmark.
const std::vector<pc::Frame>& ShowPictures() {
    static const std::vector<pc::Frame> pictures = [] {
        std::vector<pc::Frame> kept;
        pc::MachineConfig config;
        config.time_of_day = 1;
        pc::MachineHooks hooks;
        hooks.picture_wanted = [](uint64_t number) { return number % kEvery == 0; };
        hooks.frame = [&kept](const pc::Frame& frame) {
            if (frame.number % kEvery == 0 && frame.mode == pc::Frame::Mode::Graphics)
                kept.push_back(frame);
        };
        hooks.console_out = [](std::string_view) {};
        hooks.console_err = [](std::string_view) {};
        hooks.key_wait = [] { return false; };
        pc::Machine machine(config, std::move(hooks));
        machine.keyboard().Type("n");
        machine.Bind();
        try {
            intro::RunIntro();
        } catch (const pc::ProgramExit&) {
        }
        return kept;
    }();
    return pictures;
}

void BM_PalettePng(benchmark::State& state) {
    const std::vector<pc::Frame>& pictures = ShowPictures();
    host::PalettePngEncoder encoder;
    std::vector<uint8_t> png;
    size_t next = 0, bytes = 0;
    for (auto _ : state) {
        const pc::Frame& picture = pictures[next];
        next = (next + 1) % pictures.size();
        encoder.Encode(pc::kScreenWidth, pc::kScreenHeight, picture.pixels, picture.dac, png);
        bytes += png.size();
        benchmark::DoNotOptimize(png.data());
    }
    const auto pictures_done = static_cast<double>(state.iterations());
    state.counters["pictures_per_s"] =
        benchmark::Counter(pictures_done, benchmark::Counter::kIsRate);
    state.counters["bytes_per_file"] = static_cast<double>(bytes) / pictures_done;
}
BENCHMARK(BM_PalettePng)->Unit(benchmark::kMicrosecond);

}  // namespace
