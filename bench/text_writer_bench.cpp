// DrawText of a 35-character line, the longest of the closing screens.
#include <benchmark/benchmark.h>

#include "bound_machine.h"
#include "intro/display/text_writer.h"
#include "intro/display/vga.h"
#include "pc/platform.h"

namespace {

void BM_DrawText(benchmark::State& state) {
    const auto machine = BoundMachine();
    pc::BiosSetVideoMode(intro::Mode13h);
    intro::InitTextWriter();
    static constexpr auto line = intro::LengthPrefixed("no real animals were harmed during*");
    for (auto _ : state)
        intro::DrawText(19230, line.data());
}
BENCHMARK(BM_DrawText)->Unit(benchmark::kMicrosecond);

}  // namespace
