// The effect commands of the pattern data: what each does on the first tick of its row and
// on every tick, with the per-channel memories they keep.
#pragma once

#include <cstdint>

namespace intro {

// Command numbers: 1 = A to 26 = Z.
constexpr uint8_t EffectSetSpeed = 1;          // A
constexpr uint8_t EffectPatternBreak = 3;      // C
constexpr uint8_t EffectVolumeSlide = 4;       // D
constexpr uint8_t EffectTonePortamento = 7;    // G
constexpr uint8_t EffectVibrato = 8;           // H
constexpr uint8_t EffectArpeggio = 10;         // J
constexpr uint8_t EffectVibratoSlide = 11;     // K
constexpr uint8_t EffectPortamentoSlide = 12;  // L
constexpr uint8_t EffectSampleOffset = 15;     // O
constexpr uint8_t EffectSetTempo = 20;         // T

// The first half of a sine period, scaled to 255.
extern const uint8_t VibratoSine[32];

// Called by the sequencer on the first tick of every row, after the row was read.
void RowEffects();
// Called on every tick, the first included, after the voices were updated.
void TickEffects();

}  // namespace intro
