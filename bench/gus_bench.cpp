// Speed of the sound path: the GF1's synthesis with a full set of busy voices, and the
// resampling of its output to 48 kHz. Counters give seconds of sound per wall second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/record/resampler.h"
#include "pc/gus.h"
#include "pc/machine.h"
#include "pc/platform.h"

namespace {

constexpr uint16_t kBase = 0x220;
constexpr uint32_t kOneShotBytes = 48000;  // longer than a second at one sample a frame

void Register(uint8_t reg) {
    pc::OutPort(kBase + 0x103, reg);
}
void Write8(uint8_t reg, uint8_t value) {
    Register(reg);
    pc::OutPort(kBase + 0x105, value);
}
void Write16(uint8_t reg, uint16_t value) {
    Register(reg);
    pc::OutPortWord(kBase + 0x104, value);
}
void WriteAddress(uint8_t high_reg, uint32_t address) {
    Write16(high_reg, static_cast<uint16_t>(address >> 7));
    Write16(static_cast<uint8_t>(high_reg + 1), static_cast<uint16_t>((address & 0x7F) << 9));
}

// 16 active voices, all audible: voices 0-5 loop over short samples, as the player's
// instruments do, and voices 6-15 play long one-shot samples that `Retrigger` restarts.
void SetUpVoices() {
    Write8(0x4C, 0);
    Write8(0x4C, 7);
    Write8(0x0E, 0xCF);
    // Card memory: a pseudo-random sample stream, the same on every run.
    uint32_t seed = 1;
    Write8(0x44, 0);
    for (uint32_t a = 0; a < 16 * 65536; ++a) {
        seed = seed * 1664525 + 1013904223;
        if ((a & 0xFFFF) == 0) Write8(0x44, static_cast<uint8_t>(a >> 16));
        Write16(0x43, static_cast<uint16_t>(a));
        pc::OutPort(kBase + 0x107, static_cast<uint8_t>(seed >> 24));
    }
    for (int v = 0; v < 16; ++v) {
        pc::OutPort(kBase + 0x102, static_cast<uint8_t>(v));
        Write8(0x00, 3);
        Write8(0x0C, static_cast<uint8_t>(v % 16));
        Write16(0x09, static_cast<uint16_t>(0xE000 + v * 0x80));
        Write16(0x01, static_cast<uint16_t>(0x0300 + v * 0x50));  // 0.75 to 1.9 samples a frame
        if (v < 6) {
            const uint32_t start = 0x1000u * static_cast<uint32_t>(v);
            WriteAddress(0x02, start);
            WriteAddress(0x04, start + 2000 + 300u * static_cast<uint32_t>(v));
            WriteAddress(0x0A, start);
            Write8(0x00, 0x08);
        } else {
            const uint32_t start = 0x10000u + kOneShotBytes * 2 * static_cast<uint32_t>(v - 6);
            WriteAddress(0x04, start + 2 * kOneShotBytes - 1);
        }
    }
}

void Retrigger() {
    for (int v = 6; v < 16; ++v) {
        pc::OutPort(kBase + 0x102, static_cast<uint8_t>(v));
        WriteAddress(0x0A, 0x10000u + kOneShotBytes * 2 * static_cast<uint32_t>(v - 6));
        Write8(0x00, 0x00);
    }
}

void BM_GusSynthesis(benchmark::State& state) {
    pc::MachineHooks hooks;
    uint64_t frames = 0;
    hooks.audio = [&frames](const int16_t*, size_t count, uint32_t, pc::Time) { frames += count; };
    pc::Machine machine(pc::MachineConfig{}, hooks);
    machine.Bind();
    SetUpVoices();
    for (auto _ : state) {
        Retrigger();
        machine.WaitUntil(machine.Now() + pc::kNanosecondsPerSecond);
    }
    machine.gus()->FlushAudio();
    state.counters["sound_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / 38587.5, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GusSynthesis)->Unit(benchmark::kMillisecond);

void BM_ResampleTo48k(benchmark::State& state) {
    // One second of card output in the card's 256-frame blocks.
    std::vector<int16_t> input(2 * 38587);
    uint32_t seed = 7;
    for (int16_t& s : input) {
        seed = seed * 1664525 + 1013904223;
        s = static_cast<int16_t>(seed >> 17);
    }
    host::Resampler resampler(48000);
    std::vector<int16_t> out;
    double seconds = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < input.size() / 2; i += 256) {
            out.clear();
            resampler.Push(input.data() + 2 * i, std::min<size_t>(256, input.size() / 2 - i),
                           38587500, out);
            benchmark::DoNotOptimize(out.data());
        }
        seconds += 1;
    }
    state.counters["sound_s_per_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResampleTo48k)->Unit(benchmark::kMillisecond);

}  // namespace
