// How fast the PC model runs the show's waiting loops, and what its port path costs.
#include <benchmark/benchmark.h>

#include "bound_machine.h"
#include "intro/display/frame_timer.h"
#include "intro/main/wait_retrace.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/platform.h"

namespace {

// Reports how many virtual seconds the machine ran, since `start`, per wall second.
void CountVirtualSeconds(benchmark::State& state, const pc::Machine& machine, pc::Time start) {
    const double virtual_seconds = static_cast<double>(machine.Now() - start) / 1e9;
    state.counters["virtual_s_per_s"] =
        benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
}

// Virtual seconds per wall second with the frame timer armed and the main flow in WaitFrame.
void BM_FrameTimerWaitFrame(benchmark::State& state) {
    const auto bound = BoundMachine();
    pc::Machine& machine = *bound;
    intro::ResetFrameTimer();
    intro::InstallFrameTimer();
    intro::WaitFrame();
    intro::StartFrameTimer();
    intro::FrameCallback = intro::CountFrame;
    const pc::Time start = machine.Now();
    for (auto _ : state) {
        for (int i = 0; i < 70; ++i)
            intro::WaitFrame();  // about one virtual second
    }
    CountVirtualSeconds(state, machine, start);
}
BENCHMARK(BM_FrameTimerWaitFrame)->Unit(benchmark::kMillisecond);

// Virtual seconds per wall second with the main flow polling the retrace bit.
void BM_WaitRetraceSpin(benchmark::State& state) {
    const auto bound = BoundMachine();
    pc::Machine& machine = *bound;
    const pc::Time start = machine.Now();
    for (auto _ : state)
        intro::WaitRetrace();
    CountVirtualSeconds(state, machine, start);
}
BENCHMARK(BM_WaitRetraceSpin)->Unit(benchmark::kMillisecond);

// One IN from Input Status 1: the commonest access of all.
void BM_PortRead(benchmark::State& state) {
    const auto bound = BoundMachine();
    pc::Machine& machine = *bound;
    machine.SetInterruptFlag(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(pc::InPort(0x3DA));
}
BENCHMARK(BM_PortRead);

void EoiHandler() {
    pc::OutPort(0x20, 0x20);
}

// One interrupt raised, delivered to a handler that sends its EOI, and returned from.
void BM_InterruptDelivery(benchmark::State& state) {
    const auto bound = BoundMachine();
    pc::Machine& machine = *bound;
    machine.SetVector(0x0B, EoiHandler);
    machine.Out(0x21, 0xF7);  // only IRQ 3
    for (auto _ : state) {
        machine.pic().RaiseLine(3);
        machine.InterruptLineChanged();
        machine.Spend(0);
    }
}
BENCHMARK(BM_InterruptDelivery);

}  // namespace
