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
    // As of the card's last access: the voice is played up to there first.
    VoiceState Voice(int voice);
    uint8_t Memory(uint32_t address) const { return memory_[address & (kMemorySize - 1)]; }
    int ActiveVoices() const { return active_voices_; }
    // Output frames rendered since power-on.
    uint64_t FramesRendered() const { return due_; }
    // Its part of a frame's counters that is a state, not a count: the voices as of the card's
    // last access (each played up to there, as Voice does), the active voices and rate, the
    // IRQ line.
    void Count(FrameCounters& counters);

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
    // Plays voice v (all voices) from where it was up to output frame `to`, no later than the
    // frames due: into its share, or added to the mix.
    void PlayVoice(int voice, uint64_t to);
    void PlayVoices(uint64_t to);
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
    TickClock clock_{kVoiceClockHz, 14};  // the output clock at active_voices_
    Time epoch_ = 0;                      // time of output frame `epoch_frame_`
    uint64_t epoch_frame_ = 0;
    Time next_frame_time_ = 0;  // when frame `due_ + 1` falls due
    // Output frames are numbered from power-on. Those before `due_` have fallen due; those
    // from `block_start_` on are not yet delivered. Each voice is played only when something
    // needs its samples or its state (a write to it, a read of it, a block to deliver, a
    // change of the whole card), or at every access when it may raise an interrupt: in long
    // runs, each up to its own `voice_at_`, and so each sample is the one it would be if
    // every voice were played up to the present at every access.
    uint64_t due_ = 0;
    uint64_t block_start_ = 0;
    std::array<uint64_t, kVoices> voice_at_{};
    uint32_t irq_voices_ = 0;  // bit v: voice v has an interrupt enabled
    // The frames from `block_start_` on, the voices summed (L, R), and their 16-bit form.
    std::vector<int32_t> mix_;
    std::vector<int16_t> pending_;
    // With KeepVoiceOutput: each voice's share of the frames from `block_start_` on, as far
    // as it has been played; the mix is their sum.
    bool keep_voice_output_ = false;
    std::array<std::vector<int32_t>, kVoices> voice_pending_;
};

}  // namespace pc
