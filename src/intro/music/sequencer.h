// The row and tick sequencer: the tempo, the reading of rows and orders, and the notes and
// volumes it writes on card voices 0 to 5, one per pattern channel.
#pragma once

#include <cstdint>

#include "intro/music/tempo.h"

namespace intro {

constexpr int PatternChannels = 32;
constexpr int PlayedChannels = 6;
constexpr int RowsPerPattern = 64;
constexpr uint8_t NoteCut = 254;
constexpr uint8_t NoNote = 255;
constexpr uint8_t OrderEnd = 255;

enum class PortaDirection : uint8_t { Up, Down };

struct ChannelState {
    uint8_t note = 0;  // octave in the high nibble, semitone in the low
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t command = 0;  // 1 = A to 26 = Z, for the current row only
    uint8_t info = 0;
    bool trigger_pending = false;
    uint16_t period = 0;
    uint16_t c2spd = 0;  // of the instrument the voice was last started with
    uint16_t porta_target = 0;
    PortaDirection porta_direction = PortaDirection::Up;
    uint8_t porta_speed = 0;
    uint8_t slide_memory = 0;    // shared by D, K, L and J
    uint8_t vibrato_params = 0;  // speed in the high nibble, depth in the low
    uint8_t vibrato_position = 0;
};

extern uint16_t Speed;
extern uint16_t TickCounter;
extern uint8_t CurrentRow;
extern uint16_t OrderIndex;
extern uint16_t PatternOffset;
// Set when the order moved on in the row being played, by the pattern's end or a break.
extern bool OrderMovedOn;
extern ChannelState Channels[PatternChannels];

extern const uint16_t PeriodTable[12];
extern const uint16_t VolumeTable[65];

// Tempos below 20 change nothing.
void SetTempo(uint8_t tempo);
void PlayerTick();
// Back to the state at program start.
void ResetSequencer();
void ReadRow();
void WrapOrder();
void UpdateVoices();

// Period of `note` for a sample whose C-4 plays at `c2spd` Hz; frequency = 14317056 / period.
uint16_t NoteToPeriod(uint8_t note, uint16_t c2spd);
void SetVoiceFrequency(uint8_t voice, uint16_t period);

}  // namespace intro
