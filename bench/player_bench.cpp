// Speed of the player's interrupt-time work: one sequencer tick of the built-in module, with
// its port writes, on a machine with a card. Counters give ticks per wall second.
#include <benchmark/benchmark.h>

#include "intro/assets/module.h"
#include "intro/music/gf1.h"
#include "intro/music/module_loader.h"
#include "intro/music/sequencer.h"
#include "pc/machine.h"

namespace {

void PlayerTickOfTheBuiltInModule(benchmark::State& state) {
    pc::Machine machine(pc::MachineConfig{}, pc::MachineHooks{});
    machine.Bind();
    intro::Gf1SetPorts(0x220);
    intro::Gf1Reset(11);
    intro::LoadModule({intro::BuiltInModule, intro::BuiltInModuleSize});
    intro::PatchFirstLoop();
    for (auto _ : state)
        intro::PlayerTick();
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PlayerTickOfTheBuiltInModule);

}  // namespace
