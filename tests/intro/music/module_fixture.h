// Tiny S3M modules built in code for the player's tests, and a machine with a card at 220h on
// which the player has loaded one.
#pragma once

#include <cstdint>
#include <vector>

#include "intro/music/gf1.h"
#include "intro/music/module_loader.h"
#include "intro/music/sequencer.h"
#include "pc/gus.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace music_fixture {

// Turns short descriptions of samples and pattern entries into the bytes of an S3M module and
// feeds them to the player. A test fills in a FixtureModule, Build lays it out as one image, and
// PlayerTest's Load resets the sequencer and the card before handing that image to the loader.
// From there Ticks drives the player by direct calls, so no timer interrupt is needed.
struct FixtureSample {
    std::vector<uint8_t> data;
    bool loops = false;
    uint32_t loop_begin = 0;
    uint32_t loop_end = 0;
    uint8_t volume = 64;
    uint16_t c2spd = 8363;
    uint8_t type = 1;  // 0: an empty slot
};

// One pattern entry; the fields left at their defaults are not stored.
struct Entry {
    uint8_t row = 0;
    uint8_t channel = 0;
    int note = -1;        // with `instrument`, the note/instrument pair (255: no note)
    int instrument = -1;  // -1: no pair
    // -1 stores no volume byte; 0 is stored as a real volume.
    int volume = -1;
    // With 0 here, `info` is dropped too.
    uint8_t command = 0;
    uint8_t info = 0;
};

struct FixtureModule {
    std::vector<FixtureSample> samples;
    std::vector<std::vector<Entry>> patterns;
    std::vector<uint8_t> orders = {0, 255};
    uint8_t speed = 6;
    uint8_t tempo = 125;
};

inline std::vector<uint8_t> Build(const FixtureModule& m) {
    std::vector<uint8_t> b(0x60, 0);
    auto word = [&](size_t at, uint32_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto dword = [&](size_t at, uint32_t v) {
        word(at, v & 0xFFFF);
        word(at + 2, v >> 16);
    };
    // Pads to the next 16-byte boundary and returns its paragraph number: 102 bytes grow to 112,
    // paragraph 7.
    auto paragraph = [&] {
        b.resize((b.size() + 15) / 16 * 16, 0);
        return static_cast<uint16_t>(b.size() / 16);
    };
    word(0x20, static_cast<uint32_t>(m.orders.size()));
    word(0x22, static_cast<uint32_t>(m.samples.size()));
    word(0x24, static_cast<uint32_t>(m.patterns.size()));
    b[0x31] = m.speed;
    b[0x32] = m.tempo;
    for (uint8_t order : m.orders)
        b.push_back(order);
    // An offset, not a pointer, because `b` moves as it grows. Instrument pointers come first,
    // then pattern pointers.
    const size_t pointers = b.size();
    b.resize(b.size() + 2 * (m.samples.size() + m.patterns.size()), 0);

    std::vector<size_t> headers;
    for (size_t i = 0; i < m.samples.size(); ++i) {
        // paragraph() has resized `b` before word() indexes it, and the header then starts exactly
        // at the boundary returned.
        word(pointers + 2 * i, paragraph());
        headers.push_back(b.size());
        b.resize(b.size() + 0x50, 0);
        const FixtureSample& s = m.samples[i];
        b[headers[i]] = s.type;
        dword(headers[i] + 0x10, static_cast<uint32_t>(s.data.size()));
        dword(headers[i] + 0x14, s.loop_begin);
        dword(headers[i] + 0x18, s.loop_end);
        b[headers[i] + 0x1C] = s.volume;
        b[headers[i] + 0x1F] = s.loops ? 1 : 0;
        dword(headers[i] + 0x20, s.c2spd);
        dword(headers[i] + 0x2C, 0xDEADBEEF);  // what a tracker leaves there
    }
    for (size_t p = 0; p < m.patterns.size(); ++p) {
        word(pointers + 2 * (m.samples.size() + p), paragraph());
        b.push_back(0);
        b.push_back(0);
        for (uint8_t row = 0; row < 64; ++row) {
            // Scanning the whole list for each row lets entries stand in any row order; those of
            // one row keep their list order, and rows past 63 are never stored.
            for (const Entry& e : m.patterns[p]) {
                if (e.row != row) continue;
                // The channel shares this byte with the flags, so it must stay below 32. Channel 4
                // with only command 3 gives 84h, 3, 0. An entry for channel 0 with nothing to
                // store would give 0, the same as the end of the row.
                uint8_t what = e.channel;
                if (e.instrument >= 0) what |= 0x20;
                if (e.volume >= 0) what |= 0x40;
                if (e.command != 0) what |= 0x80;
                b.push_back(what);
                if (e.instrument >= 0) {
                    b.push_back(static_cast<uint8_t>(e.note < 0 ? 255 : e.note));
                    b.push_back(static_cast<uint8_t>(e.instrument));
                }
                if (e.volume >= 0) b.push_back(static_cast<uint8_t>(e.volume));
                if (e.command != 0) {
                    b.push_back(e.command);
                    b.push_back(e.info);
                }
            }
            // Ends the row even when it has no entries, so an empty pattern is 64 zeros.
            b.push_back(0);
        }
    }
    for (size_t i = 0; i < m.samples.size(); ++i) {
        // Sample data goes last, so its paragraph can only be filled in now, through the header
        // offsets kept earlier.
        word(headers[i] + 0x0E, paragraph());
        for (uint8_t byte : m.samples[i].data)
            b.push_back(byte);
    }
    return b;
}

// A looping sample of `length` bytes holding 0, 1, 2, ...
inline FixtureSample Ramp(uint32_t length, uint8_t volume = 64) {
    FixtureSample s;
    for (uint32_t i = 0; i < length; ++i)
        s.data.push_back(static_cast<uint8_t>(i));
    s.loops = true;
    // The loop leaves out the first quarter: 24 bytes loop from 6 up to, but not including, 24.
    s.loop_begin = length / 4;
    s.loop_end = length;
    s.volume = volume;
    return s;
}

class PlayerTest : public testing_support::MachineTest {
  protected:
    PlayerTest() : MachineTest(pc::MachineConfig{}), gus(*machine.gus()) {}

    // Resets the card at 220h and loads `module` as GusInit does.
    void Load(const FixtureModule& module) {
        bytes = Build(module);
        // A test that loads again gives the last working copy back, as DOS would need.
        if (intro::ModuleCopy != nullptr) pc::DosFree(intro::ModuleCopy);
        // Cleared along with the free, so nothing later finds the old block through it. The ports
        // are set before the reset because the reset reaches the card through them.
        intro::ModuleCopy = nullptr;
        intro::ResetSequencer();
        intro::Gf1SetPorts(0x220);
        intro::Gf1Reset(11);
        intro::LoadModule(bytes);
    }

    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            intro::PlayerTick();
    }

    pc::Gus& gus;
    std::vector<uint8_t> bytes;
};

}  // namespace music_fixture
