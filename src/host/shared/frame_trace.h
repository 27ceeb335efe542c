// One frame's work as a line of JSON: what the machine counted (port traffic by device and
// register group, video memory, the palette, interrupts, the card and its voices) and what the
// show told it (effect, song position, notes, fade, page slips). The one description of the
// trace's fields: --trace writes these lines, and the page's study view reads the same lines.
// docs/trace.schema.json is their schema, and the README's table names every field.
#pragma once

#include <cstdint>
#include <string>

#include "pc/frame.h"

namespace host {

// The voices a trace line shows: the six the music plays on.
constexpr int kTracedVoices = 6;

// The line for `frame`, with no newline at its end.
std::string TraceLine(const pc::Frame& frame);

// A module's note byte as a tracker names it: "C-4", "F#2"; "^^" for a cut.
std::string NoteName(uint8_t note);

// One of the six voices at the frame's end, as a trace line shows it.
struct TracedVoice {
    bool running = false;     // neither stopped nor told to stop
    bool noted = false;       // its channel has started a note since power-on,
    uint8_t note = 0;         // and this was the last (the module's note byte)
    uint64_t millihertz = 0;  // the pitch it plays its sample at
    uint16_t volume = 0;      // the GF1's 12-bit logarithmic volume, 4095 full
    uint32_t position = 0;    // the card-memory address it plays, in whole bytes
    bool looping = false;
};
// Voice `voice` (0 to kTracedVoices - 1) of a frame with a card.
TracedVoice TracedVoiceOf(const pc::FrameCounters& counters, int voice);

// The port groups of a trace line, each a count of reads or writes of the ports it holds.
struct PortTraffic {
    uint32_t dac_writes = 0, dac_reads = 0, dac_index_writes = 0;
    uint32_t sequencer_writes = 0, sequencer_reads = 0;
    uint32_t graphics_writes = 0, graphics_reads = 0;
    uint32_t crtc_writes = 0, crtc_reads = 0;
    uint32_t attribute_writes = 0, attribute_reads = 0;
    uint32_t status_reads = 0;
    uint32_t pit_writes = 0, pit_reads = 0;
    uint32_t pic_writes = 0, pic_reads = 0;
    uint32_t keyboard_writes = 0, keyboard_reads = 0;
    uint32_t card_writes = 0, card_reads = 0;
    uint32_t other_writes = 0, other_reads = 0;
    uint32_t Writes() const;  // all of them
};
PortTraffic PortTrafficOf(const pc::FrameCounters& counters);

}  // namespace host
