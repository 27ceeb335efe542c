// One frame of each object effect in the model's frame buffer: the sphere transformed, its
// page cleared and its faces filled (wide open, so both passes draw), and the wire object's
// 32 lines added and taken off again over a screen of colour 85.
#include <benchmark/benchmark.h>

#include <memory>

#include "bound_machine.h"
#include "intro/display/vga.h"
#include "intro/effects/objects/echo_object.h"
#include "intro/effects/objects/mesh_transform.h"
#include "intro/effects/objects/mode_x.h"
#include "intro/effects/objects/spinning_object.h"
#include "pc/platform.h"

namespace {

std::unique_ptr<pc::Machine> BoundMachineInMode13h() {
    auto machine = BoundMachine();
    pc::BiosSetVideoMode(intro::Mode13h);
    return machine;
}

void BM_SphereFrame(benchmark::State& state) {
    const auto machine = BoundMachineInMode13h();
    intro::InitMeshTransform(intro::SphereTransform);
    intro::InitModeX();
    intro::EnterModeX();
    intro::ExplodeAmount = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        intro::SphereTransform.AngleX = static_cast<uint16_t>(intro::SphereTransform.AngleX + 2);
        intro::SphereTransform.AngleY = static_cast<uint16_t>(intro::SphereTransform.AngleY + 2);
        intro::SphereTransform.AngleZ = static_cast<uint16_t>(intro::SphereTransform.AngleZ + 2);
        intro::DrawSphere();
    }
}
BENCHMARK(BM_SphereFrame)->Arg(0)->Arg(110)->Unit(benchmark::kMicrosecond);

void BM_EchoObjectFrame(benchmark::State& state) {
    const auto machine = BoundMachineInMode13h();
    intro::InitMeshTransform(intro::WireTransform);
    pc::FillVideo(0, 85, 64000);
    uint8_t t = 0;
    for (auto _ : state) {
        // A morph between the cubes and the cone, built twice as the effect does: the new image
        // and the one of five turns ago.
        t = static_cast<uint8_t>(t + 3);
        intro::WireTransform.AngleX = static_cast<uint16_t>(intro::WireTransform.AngleX + 2);
        for (int image = 0; image < 2; ++image) {
            intro::BuildWireImage(1, t);
            intro::DrawWireImage(image == 0 ? 8 : 248);
        }
    }
}
BENCHMARK(BM_EchoObjectFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
