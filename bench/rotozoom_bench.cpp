// One rotozoom frame into the model's frame buffer, at the angles and zooms the effect
// passes through: the inner loop and the 199 row copies to the screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "bound_machine.h"
#include "intro/display/vga.h"
#include "intro/main/rotozoom.h"
#include "pc/platform.h"

namespace {

void BM_DrawRotozoomFrame(benchmark::State& state) {
    const auto machine = BoundMachine();
    pc::BiosSetVideoMode(intro::Mode13h);
    intro::BuildSineTable();
    std::vector<uint8_t> texture(intro::TextureBytes);
    intro::CutRotozoomTexture(texture.data());
    intro::RotozoomTexture = texture.data();
    // The effect's own phases, stepped once per drawn frame.
    uint16_t a = 0, b = 0, c = 127;
    for (auto _ : state) {
        c = static_cast<uint16_t>((c + 6) % 512);
        b = static_cast<uint16_t>((b + 7) % 512);
        a = static_cast<uint16_t>(a + 2);
        intro::DrawRotozoomFrame(static_cast<int16_t>(intro::SineTable[a % 512] / 2 + 256),
                                 static_cast<int16_t>(intro::SineTable[b] + 2000),
                                 static_cast<int16_t>(intro::SineTable[c] + 700));
    }
    intro::RotozoomTexture = nullptr;
    state.SetItemsProcessed(state.iterations() * 199 * 320);
}
BENCHMARK(BM_DrawRotozoomFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
