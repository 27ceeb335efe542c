// One of the GF1's 32 voices: its registers, the interpolated playback of card memory with
// its loop and boundary arithmetic, the volume ramp and the log-volume and pan law.
#pragma once

#include <cstdint>

namespace pc {

// The voice's registers as a test or the host sees them.
struct GusVoiceState {
    uint8_t control;      // register 00h as read back
    uint16_t frequency;   // 01h
    uint32_t loop_start;  // 20.9: sample address << 9 | fraction
    uint32_t end;
    uint32_t position;
    uint16_t volume;  // 09h
    uint8_t pan;
    uint8_t ramp_control;  // 0Dh as read back
};

class GusVoice {
  public:
    // The voice registers, 00h to 0Dh, as the GF1's register file numbers them.
    static constexpr uint8_t kLastRegister = 0x0D;
    // Whether the data port writes the register as a word (else it takes the high byte).
    static bool TakesWord(uint8_t reg);

    // Held in reset, and so at power-on: the voice and its ramp stopped, the volume 0 and no
    // interrupt pending; the other registers keep their values.
    void HoldInReset();
    void Write(uint8_t reg, uint16_t value);
    // The register as read back at its number + 80h, in the data port's 16-bit form.
    uint16_t Read(uint8_t reg) const;

    // Plays `frames` output frames from the card's 1 MB into `out` (L, R), stepping the
    // position, the boundaries and the ramp as it goes: `out` holds this voice alone, or with
    // `add` the voice is added to what `out` holds. False when every frame was silent: `out`
    // is then left as it was.
    bool Render(const uint8_t* memory, int32_t* out, uint32_t frames, bool add = false);

    bool WaveIrq() const { return wave_irq_; }
    bool RampIrq() const { return ramp_irq_; }
    bool IrqPending() const { return wave_irq_ || ramp_irq_; }
    // Whether playing on may raise an interrupt: the wave or the ramp has its enable bit set.
    bool IrqEnabled() const;
    void AcknowledgeIrq() { wave_irq_ = ramp_irq_ = false; }

    GusVoiceState State() const;

  private:
    bool Running() const;
    // The frames played before the voice stopped on a boundary (all of them if it did not);
    // with both multipliers 0 it only moves on, writing nothing.
    uint32_t Play(const uint8_t* memory, int32_t* out, uint32_t frames, int64_t left, int64_t right,
                  bool add);
    // The step that crossed a boundary: loop keeping the overshoot, turn round, or stop.
    void CrossBoundary(uint32_t boundary, bool down);
    void StepRamp();

    uint8_t control_ = 0;
    uint16_t frequency_ = 0;
    uint32_t loop_start_ = 0;
    uint32_t end_ = 0;
    uint32_t position_ = 0;
    uint16_t volume_ = 0;
    uint8_t pan_ = 7;
    uint8_t ramp_rate_ = 0;
    uint8_t ramp_start_ = 0;
    uint8_t ramp_end_ = 0;
    uint8_t ramp_control_ = 0;
    uint32_t ramp_wait_ = 0;  // output frames until the ramp's next step
    bool wave_irq_ = false;
    bool ramp_irq_ = false;
};

}  // namespace pc
