// The Gravis UltraSound's GF1 synthesiser: its ports and registers, 1 MB of sample memory,
// 32 interpolating voices mixed at 617400 / n Hz, timers 1 and 2 and the IRQ latch.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/clock.h"
#include "pc/gus_voice.h"
#include "pc/machine.h"

namespace pc {

class Gus : public TimedDevice {
  public:
    static constexpr int kVoices = 32;
    static constexpr uint32_t kMemorySize = 1 << 20;
    // The GF1's master clock divided by its 16-cycle voice slot: n voices give 617400 / n Hz.
    static constexpr uint64_t kVoiceClockHz = 617400;

    // Maps the card's ports at `base` (2X0h) and powers it on.
    Gus(Machine& machine, uint16_t base);

    // Power-on state: held in reset, memory cleared, 14 active voices.
    void Reset();

    void Advance(Time now) override;
    Time NextEvent() const override;

    // Renders up to the machine's present time and hands every sample not yet delivered to
    // the audio hook (the end of a run, or a host that wants the sound now).
    void FlushAudio();

    // Output rate in millihertz (617400000 / n, rounded), as the audio hook receives it.
    uint32_t RateMillihertz() const;

    // --- Each voice on its own ---
    // While on, the card keeps each voice's share of every block it sends: during the audio
    // hook, VoiceOutput(v) holds voice v's part of that very block, frame for frame, as
    // stereo pairs before the sum (voices the card does not service give 0). The block is
    // their sum, saturated to 16 bits. Off at power-on; it changes nothing in the output.
    void KeepVoiceOutput(bool keep);
    std::span<const int32_t> VoiceOutput(int voice) const;

    // --- What tests may look at ---
    using VoiceState = GusVoiceState;
    VoiceState Voice(int voice) const { return voices_[voice & (kVoices - 1)].State(); }
    uint8_t Memory(uint32_t address) const { return memory_[address & (kMemorySize - 1)]; }
    int ActiveVoices() const { return active_voices_; }
    // Output frames rendered since power-on.
    uint64_t FramesRendered() const { return rendered_; }

  private:
    struct Timer {
        uint8_t count = 0;
        Time tick = 0;  // one step of the count
        bool running = false;
        bool expired = false;  // the AdLib-style flag at B+8
        Time next = kNever;
    };

    // Port access, by offset from the base.
    uint8_t ReadPort(uint16_t offset);
    void WritePort(uint16_t offset, uint8_t value);
    uint16_t ReadDataWord();
    void WriteDataWord(uint16_t value);

    uint16_t ReadRegister();
    void WriteRegister(uint16_t value);
    void WriteTimerData(uint8_t value);
    void WriteReset(uint8_t value);
    void WriteActiveVoices(uint8_t value);

    // Time: the output clock restarts at `epoch_` whenever the number of voices changes.
    Time FrameTime(uint64_t frame) const;
    void CatchUp(Time now);
    void RunTimers(Time now);
    void Render(uint32_t frames);
    void Deliver();
    // Takes voice v's pending wave and ramp interrupts into the card's masks.
    void NoteVoiceIrq(int voice);
    void UpdateIrq();
    uint8_t IrqStatus() const;

    Machine& machine_;
    uint16_t base_;
    std::vector<uint8_t> memory_;
    std::array<GusVoice, kVoices> voices_{};
    // Bit v: voice v has a wave (ramp) interrupt pending.
    uint32_t wave_irqs_ = 0;
    uint32_t ramp_irqs_ = 0;

    uint8_t mix_control_ = 0;
    bool latch_open_ = false;
    uint8_t irq_latch_ = 0;
    uint8_t dma_latch_ = 0;
    uint8_t voice_select_ = 0;
    uint8_t register_select_ = 0;
    uint8_t data_low_ = 0;  // a byte written to B+104h waits here for B+105h
    uint8_t adlib_select_ = 0;

    uint8_t reset_ = 0;
    uint8_t dma_control_ = 0;
    uint8_t sampling_control_ = 0;
    uint8_t timer_control_ = 0;  // 45h
    uint8_t timer_masks_ = 0;    // B+9 bits 5 and 6
    uint32_t dram_address_ = 0;
    bool dma_irq_ = false;
    uint8_t timer_status_ = 0;  // B+6 bits 2 and 3
    uint8_t irq_voice_ = 0;     // the voice 8Fh last reported
    bool irq_line_ = false;
    std::array<Timer, 2> timers_{};

    int active_voices_ = 14;
    Time epoch_ = 0;  // time of output frame `epoch_frame_`
    uint64_t epoch_frame_ = 0;
    uint64_t rendered_ = 0;         // frames rendered since power-on
    Time next_frame_time_ = 0;      // when frame `rendered_ + 1` falls due
    std::vector<int16_t> pending_;  // rendered, not yet delivered (L, R)
    // Each voice's share of the chunk being rendered (L, R), before the sum, and the sum.
    std::array<std::vector<int32_t>, kVoices> voice_out_;
    std::vector<int32_t> mix_;
    // With KeepVoiceOutput: each voice's share of what is pending.
    bool keep_voice_output_ = false;
    std::array<std::vector<int32_t>, kVoices> voice_pending_;
};

}  // namespace pc
