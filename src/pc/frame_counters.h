// What the machine did during one frame, counted by the model itself as it works and handed
// out with the frame: plain numbers, no I/O and no allocation, so that counting changes nothing
// the show does. A frame's span runs from the hand-out of the frame before to its own, and so
// holds the retrace at which the CRTC latched the start address that the frame shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "pc/gus_voice.h"

namespace pc {

// Where the music player is in its song at one of its ticks: the order index, the pattern
// that order plays, the row being played and the tick within that row.
struct SongPosition {
    uint16_t order = 0;
    uint8_t pattern = 0;
    uint8_t row = 0;
    uint16_t tick = 0;
};

// One interrupt line's requests.
struct IrqCounts {
    uint32_t raised = 0;     // rising edges that reached the line's controller
    uint32_t merged = 0;     // of those, edges that found the request still pending: one for two
    uint32_t delivered = 0;  // requests the processor took (INTA)
};

// A note as the music player started it on a channel: the module's note byte (octave in the
// high nibble, semitone in the low; 254 a cut), instrument, volume 0-64 and effect command.
struct NoteStart {
    uint8_t channel = 0;
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t command = 0;  // 1 is A, 2 is B, ...; 0 none
    uint8_t info = 0;
};

struct FrameCounters {
    // The ISA bus decodes ten address bits, so every port the show can reach is one of these.
    static constexpr int kPorts = 1024;
    static constexpr int kVoices = 32;
    // Notes kept per frame: six channels at a tick or two a frame need a dozen at most.
    static constexpr int kMostNotes = 32;
    static constexpr int kMostChannels = 32;
    static constexpr int kEffectNameBytes = 24;

    // --- The bus: every IN and OUT, a word access as the bytes the bus carries ---
    std::array<uint32_t, kPorts> port_reads{};
    std::array<uint32_t, kPorts> port_writes{};

    // --- The VGA ---
    uint32_t map_mask_writes = 0;           // sequencer data writes at index 02h
    uint32_t start_address_writes = 0;      // CRTC data writes at index 0Ch or 0Dh
    std::array<uint32_t, 4> plane_bytes{};  // bytes the CPU stored into each plane
    // Bit e % 64 of word e / 64: entry e took a whole triple; and its colour is another now.
    std::array<uint64_t, 4> dac_written{};
    std::array<uint64_t, 4> dac_changed{};
    uint16_t start_address = 0;  // the page shown: the CRTC start latched at this span's retrace
    bool page_flipped = false;   // that latched start differs from the frame before's
    // The retrace passed with no IRQ 0 taken since the retrace before, while the timer runs at
    // least once a frame (as the frame timer does; the BIOS's 18.2 Hz does not count).
    bool retrace_missed = false;

    // --- Interrupts, by IRQ line ---
    std::array<IrqCounts, 16> irqs{};

    // --- The sound card (all zero without one) ---
    bool card = false;
    uint16_t card_port = 0;                      // its base port, 2X0h
    int8_t card_irq = 0;                         // the line its IRQ latch selects, -1 none
    uint32_t card_irq_lost = 0;                  // edges the card made with no line selected
    std::array<uint32_t, 2> card_timer_ticks{};  // expiries of timers 1 and 2
    // Register writes and reads through the data ports, by the register selected (03h).
    std::array<uint32_t, 256> gf1_writes{};
    std::array<uint32_t, 256> gf1_reads{};
    uint8_t active_voices = 0;
    uint32_t rate_millihertz = 0;
    // At the frame's hand-out, as far as the card had rendered: it renders before every
    // access to its ports and at least every 256 output frames, 6.6 ms of its sound.
    std::array<GusVoiceState, kVoices> voices{};

    // --- What the show tells the machine, which it alone knows ---
    std::array<char, kEffectNameBytes> effect{};  // the effect running, empty between effects
    bool song_playing = false;                    // the player has read its first row
    SongPosition song;                            // as the player last told it
    uint32_t sequencer_ticks = 0;                 // player ticks run in the span
    uint8_t notes_started = 0;                    // notes[0..notes_started)
    uint32_t notes_untold = 0;                    // started past kMostNotes
    std::array<NoteStart, kMostNotes> notes{};
    // Each channel's last note started, from power-on: what a voice that sounds is playing.
    std::array<NoteStart, kMostChannels> channel_notes{};
    std::array<bool, kMostChannels> channel_started{};
    bool faded = false;       // the palette was faded in the span,
    uint8_t fade_level = 0;   // and the last level it was faded at
    uint32_t page_slips = 0;  // retraces at which the page flipper had no finished page

    // The next span's counts, in the place of those just handed out: every count zero, what
    // holds from power-on (the effect, the song's place, each channel's note) kept. Of the
    // ports' counts only the entries in `ports` are zeroed, the only ones that can be counted
    // (all of them when `every_port`); the rest is zeroed whole rather than field by field,
    // as this runs at every frame of the show.
    void Restart(std::span<const uint16_t> ports, bool every_port) {
        const auto kept_effect = effect;
        const bool kept_song_playing = song_playing;
        const SongPosition kept_song = song;
        const auto kept_channel_notes = channel_notes;
        const auto kept_channel_started = channel_started;
        if (every_port) {
            port_reads = {};
            port_writes = {};
        } else {
            for (const uint16_t port : ports) {
                port_reads[port] = 0;
                port_writes[port] = 0;
            }
        }
        static_assert(offsetof(FrameCounters, map_mask_writes) ==
                      offsetof(FrameCounters, port_writes) + sizeof port_writes);
        std::memset(static_cast<void*>(&map_mask_writes), 0,
                    sizeof *this - offsetof(FrameCounters, map_mask_writes));
        effect = kept_effect;
        song_playing = kept_song_playing;
        song = kept_song;
        channel_notes = kept_channel_notes;
        channel_started = kept_channel_started;
    }
};
// Zero is every count's start and no state's meaning but "none".
static_assert(std::is_trivially_copyable_v<FrameCounters>);

}  // namespace pc
