// A fresh machine for each test, bound to the test's thread, and ways to look at it from
// outside: the frames it hands out, its planes and DAC, and a log of port writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "intro/main/show.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/vga.h"

namespace testing_support {

inline pc::MachineConfig NoCardConfig() {
    pc::MachineConfig config;
    config.gus_card = false;
    return config;
}

// A PC with a sound card at 220h, the port the show's questions suggest.
inline pc::MachineConfig CardAt220Config() {
    pc::MachineConfig config;
    config.gus_card = true;
    config.gus_port = 0x220;
    return config;
}

class MachineTest : public ::testing::Test {
  protected:
    explicit MachineTest(const pc::MachineConfig& config = NoCardConfig())
        : machine(Bounded(config), Hooks()) {
        intro::ResetModules();
        machine.Bind();
    }

    // An hour of virtual time, some 26 whole shows: a test past it is lost in a loop.
    static pc::MachineConfig Bounded(pc::MachineConfig config) {
        config.time_limit = 3600 * pc::kNanosecondsPerSecond;
        return config;
    }

    pc::MachineHooks Hooks() {
        pc::MachineHooks hooks;
        hooks.frame = [this](const pc::Frame& frame) {
            ++frames_seen;
            last_frame = frame;
        };
        hooks.console_out = [this](std::string_view text) { console_out += text; };
        hooks.console_err = [this](std::string_view text) { console_err += text; };
        hooks.key_wait = [] { return false; };  // keys come only from Type()
        hooks.effect = [this](std::string_view name, bool begin, uint64_t frame) {
            effects.push_back({std::string(name), begin, frame});
        };
        return hooks;
    }

    // Keys typed before the show reads them; '\r' is Enter.
    void Type(const char* text) { machine.keyboard().Type(text); }

    uint8_t Pixel(int x, int y) const {
        // Mode 13h layout: chain-4 puts offset A in plane A & 3 at plane offset A & ~3.
        const auto offset = static_cast<uint16_t>(y * 320 + x);
        return const_cast<pc::Machine&>(machine).vga().PlaneByte(
            offset & 3, static_cast<uint16_t>(offset & ~3u));
    }
    const std::array<uint8_t, 768>& Dac() { return machine.vga().Dac(); }

    struct EffectMark {
        std::string name;
        bool begin;
        uint64_t frame;
    };

    pc::Machine machine;
    int frames_seen = 0;
    pc::Frame last_frame;
    std::string console_out;
    std::string console_err;
    std::vector<EffectMark> effects;
};

}  // namespace testing_support
