// The modelled PC the drawing benchmarks run on: no sound card, bound to this thread, so the
// show's video and port calls reach it.
#pragma once

#include <memory>

#include "pc/machine.h"

inline std::unique_ptr<pc::Machine> BoundMachine() {
    pc::MachineConfig config;
    config.gus_card = false;
    auto machine = std::make_unique<pc::Machine>(config);
    machine->Bind();
    return machine;
}
