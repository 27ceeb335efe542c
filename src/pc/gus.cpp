// The GF1: register file, sample memory, voice synthesis and timers. Output is rendered up to
// the present before every access, so each register change lands on the right output frame.
#include "pc/gus.h"

#include <algorithm>
#include <cmath>

#include "pc/pic.h"

namespace pc {
namespace {

// Port offsets from the base 2X0h.
constexpr uint16_t kMixControl = 0x000;
constexpr uint16_t kIrqStatus = 0x006;
constexpr uint16_t kTimerControl = 0x008;  // AdLib-compatible register select and status
constexpr uint16_t kTimerData = 0x009;
constexpr uint16_t kIrqDmaControl = 0x00B;
constexpr uint16_t kMidiControl = 0x100;
constexpr uint16_t kMidiData = 0x101;
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kDataLow = 0x104;
constexpr uint16_t kDataHigh = 0x105;
constexpr uint16_t kDramData = 0x107;

// GF1 registers. Voice registers are read back at their number + 80h.
enum Register : uint8_t {
    kVoiceControl = 0x00,
    kFrequencyControl = 0x01,
    kLoopStartHigh = 0x02,
    kLoopStartLow = 0x03,
    kEndHigh = 0x04,
    kEndLow = 0x05,
    kRampRate = 0x06,
    kRampStart = 0x07,
    kRampEnd = 0x08,
    kCurrentVolume = 0x09,
    kCurrentHigh = 0x0A,
    kCurrentLow = 0x0B,
    kPan = 0x0C,
    kRampControl = 0x0D,
    kActiveVoices = 0x0E,
    kVoiceRead = 0x80,
    kIrqSource = 0x8F,
    kDmaControl = 0x41,
    kDmaAddress = 0x42,
    kDramAddressLow = 0x43,
    kDramAddressHigh = 0x44,
    kTimerControlRegister = 0x45,
    kTimer1Count = 0x46,
    kTimer2Count = 0x47,
    kSamplingFrequency = 0x48,
    kSamplingControl = 0x49,
    kJoystickTrim = 0x4B,
    kReset = 0x4C,
};

// Voice control (00h) and volume ramp control (0Dh) share their low bits' meaning.
constexpr uint8_t kStopped = 0x01;
constexpr uint8_t kStop = 0x02;
constexpr uint8_t kData16 = 0x04;    // voice control
constexpr uint8_t kRollOver = 0x04;  // ramp control: end gives an IRQ, no stop or loop
constexpr uint8_t kLoop = 0x08;
constexpr uint8_t kBidirectional = 0x10;
constexpr uint8_t kIrqEnable = 0x20;
constexpr uint8_t kDown = 0x40;
constexpr uint8_t kIrqPending = 0x80;

// Reset register (4Ch).
constexpr uint8_t kRun = 0x01;
constexpr uint8_t kDacEnable = 0x02;
constexpr uint8_t kMasterIrqEnable = 0x04;

// Timer control register (45h) and the IRQ status port (B+6).
constexpr uint8_t kTimer1Irq = 0x04;
constexpr uint8_t kTimer2Irq = 0x08;
constexpr uint8_t kStatusWave = 0x20;
constexpr uint8_t kStatusRamp = 0x40;
constexpr uint8_t kStatusDma = 0x80;
constexpr uint8_t kDmaIrqPending = 0x40;  // 41h read

// AdLib-style timer control behind B+8 = 04h, written at B+9.
constexpr uint8_t kAdlibTimerRegister = 0x04;
constexpr uint8_t kStartTimer1 = 0x01;
constexpr uint8_t kStartTimer2 = 0x02;
constexpr uint8_t kMaskTimer2 = 0x20;
constexpr uint8_t kMaskTimer1 = 0x40;
constexpr uint8_t kResetExpired = 0x80;

// Mix control (B+0).
constexpr uint8_t kEnableLatches = 0x08;
constexpr uint8_t kSelectIrqLatch = 0x40;

constexpr Time kTimer1Tick = 80'000;   // 80 us
constexpr Time kTimer2Tick = 320'000;  // 320 us

// IRQ latch code -> ISA line; code 1 is the bus's IRQ 2, which an AT routes to input 9.
constexpr std::array<int, 8> kLatchIrq = {-1, 9, 5, 3, 7, 11, 12, 15};

constexpr uint32_t kAddressMask = Gus::kMemorySize - 1;
constexpr uint32_t kPositionMask = (1u << 29) - 1;  // 20 address bits, 9 fraction bits
constexpr int kFractionBits = 9;

// Output frames per delivery to the host: about 6.6 ms at 38587.5 Hz.
constexpr uint32_t kDeliveryFrames = 256;
constexpr uint32_t kRenderChunk = 256;

// gain(v) = 2^((v - 4095) / 256) in 1/65536 units, gain(0) = 0: the GF1's 12-bit log volume.
std::array<uint32_t, 4096> BuildGainTable() {
    std::array<uint32_t, 4096> table{};
    for (int v = 1; v < 4096; ++v) {
        table[v] = static_cast<uint32_t>(std::lround(65536.0 * std::exp2((v - 4095) / 256.0)));
    }
    return table;
}

const std::array<uint32_t, 4096>& GainTable() {
    static const std::array<uint32_t, 4096> table = BuildGainTable();
    return table;
}

bool Is16BitRegister(uint8_t reg) {
    switch (reg) {
        case kFrequencyControl:
        case kLoopStartHigh:
        case kLoopStartLow:
        case kEndHigh:
        case kEndLow:
        case kCurrentVolume:
        case kCurrentHigh:
        case kCurrentLow:
        case kDmaAddress:
        case kDramAddressLow:
            return true;
        default:
            return false;
    }
}

// A position register pair holds address bits 19-7 in the high word's bits 12-0 and address
// bits 6-0 plus the fraction in the low word: exactly bits 28-16 and 15-0 of a 20.9 value.
uint32_t SetHighWord(uint32_t position, uint16_t value) {
    return (position & 0xFFFF) | (static_cast<uint32_t>(value & 0x1FFF) << 16);
}
uint32_t SetLowWord(uint32_t position, uint16_t value) {
    return (position & ~0xFFFFu) | value;
}
uint16_t HighWord(uint32_t position) {
    return static_cast<uint16_t>(position >> 16);
}
uint16_t LowWord(uint32_t position) {
    return static_cast<uint16_t>(position);
}

// Frames until a voice stepping `step` from `position` first crosses its boundary, counting
// the frame whose step crosses it.
uint64_t FramesToBoundary(uint32_t position, uint32_t step, uint32_t boundary, bool down) {
    if (down) {
        if (position <= boundary) return 1;
        if (step == 0) return UINT64_MAX;
        return (position - boundary + step - 1) / step;
    }
    if (position >= boundary) return 1;
    if (step == 0) return UINT64_MAX;
    return (boundary - position + step - 1) / step;
}

}  // namespace

Gus::Gus(Machine& machine, uint16_t base)
    : machine_(machine), base_(base), memory_(kMemorySize), mix_(2 * kRenderChunk) {
    GainTable();
    PortHandler bytes;
    bytes.context = this;
    bytes.read = [](void* c, uint16_t port) {
        Gus& gus = *static_cast<Gus*>(c);
        return gus.ReadPort(static_cast<uint16_t>(port - gus.base_));
    };
    bytes.write = [](void* c, uint16_t port, uint8_t value) {
        Gus& gus = *static_cast<Gus*>(c);
        gus.WritePort(static_cast<uint16_t>(port - gus.base_), value);
    };
    // Only the data-low port takes a 16-bit OUT whole; at the others the bus splits it.
    PortHandler data_low = bytes;
    data_low.read_word = [](void* c, uint16_t) { return static_cast<Gus*>(c)->ReadDataWord(); };
    data_low.write_word = [](void* c, uint16_t, uint16_t value) {
        static_cast<Gus*>(c)->WriteDataWord(value);
    };

    machine_.MapPorts(base_ + kMixControl, 1, bytes);
    machine_.MapPorts(base_ + kIrqStatus, 1, bytes);
    machine_.MapPorts(base_ + kTimerControl, 1, bytes);
    machine_.MapPorts(base_ + kTimerData, 1, bytes);
    machine_.MapPorts(base_ + kIrqDmaControl, 1, bytes);
    machine_.MapPorts(base_ + kMidiControl, 1, bytes);
    machine_.MapPorts(base_ + kMidiData, 1, bytes);
    machine_.MapPorts(base_ + kVoiceSelect, 1, bytes);
    machine_.MapPorts(base_ + kRegisterSelect, 1, bytes);
    machine_.MapPorts(base_ + kDataLow, 1, data_low);
    machine_.MapPorts(base_ + kDataHigh, 1, bytes);
    machine_.MapPorts(base_ + kDramData, 1, bytes);
    Reset();
}

void Gus::Reset() {
    std::fill(memory_.begin(), memory_.end(), uint8_t{0});
    for (VoiceRegisters& voice : voices_) {
        voice = VoiceRegisters{};
        voice.control = kStopped | kStop;
        voice.ramp_control = kStopped | kStop;
    }
    mix_control_ = 0;
    latch_open_ = false;
    irq_latch_ = dma_latch_ = 0;
    voice_select_ = register_select_ = data_low_ = adlib_select_ = 0;
    reset_ = dma_control_ = sampling_control_ = timer_control_ = timer_masks_ = 0;
    dram_address_ = 0;
    dma_irq_ = false;
    timer_status_ = 0;
    irq_voice_ = 0;
    irq_line_ = false;
    timers_ = {};
    timers_[0].tick = kTimer1Tick;
    timers_[1].tick = kTimer2Tick;
    active_voices_ = 14;
    epoch_ = machine_.Now();
    epoch_frame_ = rendered_;
    next_frame_time_ = FrameTime(rendered_ + 1);
    pending_.clear();
    machine_.Reschedule();
}

// --- Time ------------------------------------------------------------------------------------

Time Gus::FrameTime(uint64_t frame) const {
    return epoch_ + TimeOfTick(frame - epoch_frame_, kVoiceClockHz, active_voices_);
}

uint32_t Gus::RateMillihertz() const {
    const uint64_t n = static_cast<uint64_t>(active_voices_);
    return static_cast<uint32_t>((kVoiceClockHz * 1000 + n / 2) / n);
}

void Gus::CatchUp(Time now) {
    if (now < next_frame_time_) return;
    const uint64_t due =
        epoch_frame_ + TicksAt(now - epoch_, kVoiceClockHz, static_cast<uint64_t>(active_voices_));
    while (rendered_ < due) {
        const uint32_t frames =
            static_cast<uint32_t>(std::min<uint64_t>(due - rendered_, kRenderChunk));
        Render(frames);
    }
    next_frame_time_ = FrameTime(rendered_ + 1);
}

void Gus::RunTimers(Time now) {
    for (int i = 0; i < 2; ++i) {
        Timer& timer = timers_[i];
        while (timer.running && timer.next <= now) {
            if (!(timer_masks_ & (i == 0 ? kMaskTimer1 : kMaskTimer2))) timer.expired = true;
            if (timer_control_ & (i == 0 ? kTimer1Irq : kTimer2Irq)) {
                timer_status_ |= i == 0 ? kTimer1Irq : kTimer2Irq;
            }
            // The count is reloaded at each expiry, so the period holds whenever the handler
            // acknowledges.
            timer.next += (256 - timer.count) * timer.tick;
            UpdateIrq();
        }
    }
}

void Gus::Advance(Time now) {
    CatchUp(now);
    RunTimers(now);
    if (pending_.size() >= 2 * kDeliveryFrames) Deliver();
}

Time Gus::NextEvent() const {
    const uint64_t frames_left =
        kDeliveryFrames - std::min<uint64_t>(pending_.size() / 2, kDeliveryFrames);
    Time next = FrameTime(rendered_ + std::max<uint64_t>(frames_left, 1));
    for (const Timer& timer : timers_) {
        if (timer.running) next = std::min(next, timer.next);
    }
    return next;
}

void Gus::FlushAudio() {
    Advance(machine_.Now());
    Deliver();
}

void Gus::Deliver() {
    if (pending_.empty()) return;
    if (machine_.Hooks().audio) {
        const uint64_t frames = pending_.size() / 2;
        machine_.Hooks().audio(pending_.data(), frames, RateMillihertz(),
                               FrameTime(rendered_ - frames));
    }
    pending_.clear();
}

// --- Synthesis -------------------------------------------------------------------------------

void Gus::Render(uint32_t frames) {
    const size_t first = pending_.size();
    pending_.resize(first + 2 * frames);
    int16_t* out = pending_.data() + first;
    rendered_ += frames;
    if ((reset_ & (kRun | kDacEnable)) != (kRun | kDacEnable)) {
        std::fill(out, out + 2 * frames, int16_t{0});
        return;
    }
    std::fill(mix_.begin(), mix_.begin() + 2 * frames, 0);
    for (int v = 0; v < active_voices_; ++v)
        RenderVoice(voices_[v], mix_.data(), frames);
    for (uint32_t i = 0; i < 2 * frames; ++i) {
        out[i] = static_cast<int16_t>(std::clamp(mix_[i], -32768, 32767));
    }
}

void Gus::RenderVoice(VoiceRegisters& voice, int32_t* mix, uint32_t frames) {
    const std::array<uint32_t, 4096>& gain_table = GainTable();
    const uint8_t* memory = memory_.data();
    while (frames > 0) {
        const bool ramping = !(voice.ramp_control & (kStopped | kStop));
        uint32_t span = frames;
        if (ramping) span = std::min(span, std::max(voice.ramp_wait, 1u));

        // Each frame adds (sample x 256) x gain x pan. The interpolated sample comes in 1/512
        // units, so one multiplier per side folds in the 1/2, the gain and the pan.
        const int64_t gain = gain_table[voice.volume >> 4];
        const int64_t pan = voice.pan & 0x0F;
        const int64_t left = (gain * (15 - pan) + 15) / 30;
        const int64_t right = (gain * pan + 15) / 30;
        const bool bits16 = voice.control & kData16;
        auto sample = [&](uint32_t position) -> int32_t {
            const uint32_t address = position >> kFractionBits;
            const int32_t fraction = static_cast<int32_t>(position & 0x1FF);
            int32_t s0, s1;
            if (bits16) {
                // 16-bit voices address words: bits 17-0 count words inside a 256 KB bank.
                auto word = [&](uint32_t a) {
                    const uint32_t byte = ((a & 0xC0000) | ((a & 0x1FFFF) << 1)) & kAddressMask;
                    return static_cast<int32_t>(static_cast<int16_t>(
                               memory[byte] | memory[(byte + 1) & kAddressMask] << 8)) >>
                           8;
                };
                s0 = word(address);
                s1 = word(address + 1);
            } else {
                s0 = static_cast<int8_t>(memory[address & kAddressMask]);
                s1 = static_cast<int8_t>(memory[(address + 1) & kAddressMask]);
            }
            return s0 * 512 + (s1 - s0) * fraction;
        };

        const bool running = !(voice.control & (kStopped | kStop));
        if (!running) {
            // A stopped voice holds its position and keeps giving that sample.
            if (gain != 0) {
                const int64_t s = sample(voice.position);
                const int32_t l = static_cast<int32_t>((s * left) >> 16);
                const int32_t r = static_cast<int32_t>((s * right) >> 16);
                for (uint32_t i = 0; i < span; ++i) {
                    mix[2 * i] += l;
                    mix[2 * i + 1] += r;
                }
            }
        } else {
            const uint32_t step = voice.frequency >> 1;
            uint32_t done = 0;
            while (done < span && !(voice.control & (kStopped | kStop))) {
                const bool down = voice.control & kDown;
                const uint32_t boundary = down ? voice.loop_start : voice.end;
                const uint64_t to_boundary = FramesToBoundary(voice.position, step, boundary, down);
                const uint32_t run =
                    static_cast<uint32_t>(std::min<uint64_t>(to_boundary, span - done));
                uint32_t position = voice.position;
                int32_t* m = mix + 2 * done;
                if (gain != 0) {
                    for (uint32_t i = 0; i < run; ++i) {
                        const int64_t s = sample(position);
                        m[2 * i] += static_cast<int32_t>((s * left) >> 16);
                        m[2 * i + 1] += static_cast<int32_t>((s * right) >> 16);
                        position = down ? position - step : position + step;
                    }
                } else {
                    position = down ? position - run * step : position + run * step;
                }
                voice.position = position;
                done += run;
                if (run < to_boundary) break;

                // The step that crossed the boundary: loop (keeping the overshoot), turn
                // round, or stop at the boundary.
                if (voice.control & kIrqEnable) voice.wave_irq = true;
                if (voice.ramp_control & kRollOver) {
                    // Roll-over: only the interrupt; the voice runs on through memory.
                } else if (voice.control & kLoop) {
                    if (voice.control & kBidirectional) {
                        voice.control ^= kDown;
                        voice.position = down ? boundary + (boundary - voice.position)
                                              : boundary - (voice.position - boundary);
                    } else if (down) {
                        voice.position = voice.end - (voice.loop_start - voice.position);
                    } else {
                        voice.position = voice.loop_start + (voice.position - voice.end);
                    }
                } else {
                    voice.control |= kStopped;
                    voice.position = boundary;
                }
                voice.position &= kPositionMask;
            }
            if (done < span) {
                // Stopped on the way: the rest of the span holds the final sample.
                const int64_t s = gain != 0 ? sample(voice.position) : 0;
                const int32_t l = static_cast<int32_t>((s * left) >> 16);
                const int32_t r = static_cast<int32_t>((s * right) >> 16);
                for (uint32_t i = done; i < span; ++i) {
                    mix[2 * i] += l;
                    mix[2 * i + 1] += r;
                }
            }
        }
        mix += 2 * span;
        frames -= span;
        if (ramping) {
            voice.ramp_wait = voice.ramp_wait > span ? voice.ramp_wait - span : 0;
            if (voice.ramp_wait == 0) StepRamp(voice);
        }
    }
    if (voice.wave_irq || voice.ramp_irq) UpdateIrq();
}

void Gus::StepRamp(VoiceRegisters& voice) {
    // Rate bits 7-6: one step every 1, 8, 64 or 512 frames; bits 5-0: the step in 12-bit
    // volume units. Start and end are volume bits 11-4.
    voice.ramp_wait = 1u << (3 * (voice.ramp_rate >> 6));
    const int increment = voice.ramp_rate & 0x3F;
    const int start = voice.ramp_start << 4;
    const int end = voice.ramp_end << 4;
    int volume = voice.volume >> 4;
    const bool down = voice.ramp_control & kDown;
    volume += down ? -increment : increment;
    const bool crossed = down ? volume <= start : volume >= end;
    if (crossed) {
        if (voice.ramp_control & kIrqEnable) voice.ramp_irq = true;
        if (voice.ramp_control & kLoop) {
            if (voice.ramp_control & kBidirectional) {
                voice.ramp_control ^= kDown;
                volume = down ? start : end;
            } else {
                volume = down ? end : start;
            }
        } else {
            voice.ramp_control |= kStopped;
            volume = down ? start : end;
        }
    }
    volume = std::clamp(volume, 0, 4095);
    voice.volume = static_cast<uint16_t>((volume << 4) | (voice.volume & 0x0F));
}

// --- Interrupts ------------------------------------------------------------------------------

uint8_t Gus::IrqStatus() const {
    uint8_t status = timer_status_;
    for (int v = 0; v < kVoices; ++v) {
        if (voices_[v].wave_irq) status |= kStatusWave;
        if (voices_[v].ramp_irq) status |= kStatusRamp;
    }
    if (dma_irq_) status |= kStatusDma;
    return status;
}

void Gus::UpdateIrq() {
    uint8_t status = IrqStatus();
    // The master IRQ enable gates the voices' interrupts only.
    if (!(reset_ & kMasterIrqEnable)) status &= static_cast<uint8_t>(~(kStatusWave | kStatusRamp));
    // The card asserts its line when it goes from nothing pending to something pending, and
    // the line reaches the bus only through enabled latches: the PIC sees a rising edge
    // whether the status or the opening of the latches made it.
    const bool line = status != 0 && (mix_control_ & kEnableLatches);
    if (line && !irq_line_) {
        const int irq = kLatchIrq[irq_latch_ & 7];
        if (irq >= 0) machine_.pic().RaiseLine(irq);
    }
    irq_line_ = line;
}

// --- Ports -----------------------------------------------------------------------------------

uint8_t Gus::ReadPort(uint16_t offset) {
    Advance(machine_.Now());
    switch (offset) {
        case kIrqStatus:
            return IrqStatus();
        case kTimerControl: {
            uint8_t status = 0;
            if (timers_[0].expired) status |= 0x40;
            if (timers_[1].expired) status |= 0x20;
            if (status) status |= 0x80;
            return status;
        }
        case kVoiceSelect:
            return voice_select_;
        case kRegisterSelect:
            return register_select_;
        case kDataLow:
            return static_cast<uint8_t>(ReadRegister());
        case kDataHigh:
            return static_cast<uint8_t>(ReadRegister() >> 8);
        case kDramData:
            return memory_[dram_address_];
        default:
            return 0xFF;
    }
}

void Gus::WritePort(uint16_t offset, uint8_t value) {
    Advance(machine_.Now());
    switch (offset) {
        case kMixControl:
            mix_control_ = value;
            latch_open_ = true;
            UpdateIrq();
            break;
        case kTimerControl:
            adlib_select_ = value;
            break;
        case kTimerData:
            if (adlib_select_ == kAdlibTimerRegister) WriteTimerData(value);
            break;
        case kIrqDmaControl:
            if (latch_open_) {
                (mix_control_ & kSelectIrqLatch ? irq_latch_ : dma_latch_) = value;
                latch_open_ = false;
            }
            break;
        case kVoiceSelect:
            voice_select_ = value & (kVoices - 1);
            latch_open_ = false;
            break;
        case kRegisterSelect:
            register_select_ = value;
            break;
        case kDataLow:
            data_low_ = value;
            break;
        case kDataHigh: {
            const uint16_t word = static_cast<uint16_t>(value << 8 | data_low_);
            WriteRegister(word);
            break;
        }
        case kDramData:
            memory_[dram_address_] = value;
            break;
        default:  // MIDI: no device behind it
            break;
    }
}

uint16_t Gus::ReadDataWord() {
    Advance(machine_.Now());
    return ReadRegister();
}

void Gus::WriteDataWord(uint16_t value) {
    Advance(machine_.Now());
    // An 8-bit register takes bits 15-8 of the word, as if written to the data-high port.
    data_low_ = static_cast<uint8_t>(value);
    WriteRegister(Is16BitRegister(register_select_) ? value
                                                    : static_cast<uint16_t>(value & 0xFF00));
}

void Gus::WriteRegister(uint16_t value) {
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    VoiceRegisters& voice = voices_[voice_select_];
    switch (register_select_) {
        case kVoiceControl:
            voice.control = static_cast<uint8_t>(high & ~kIrqPending);
            voice.wave_irq = (high & (kIrqPending | kIrqEnable)) == (kIrqPending | kIrqEnable);
            UpdateIrq();
            break;
        case kFrequencyControl:
            voice.frequency = value;
            break;
        case kLoopStartHigh:
            voice.loop_start = SetHighWord(voice.loop_start, value);
            break;
        case kLoopStartLow:
            // Loop start and end keep a 4-bit fraction (bits 8-5).
            voice.loop_start = SetLowWord(voice.loop_start, value & 0xFFE0);
            break;
        case kEndHigh:
            voice.end = SetHighWord(voice.end, value);
            break;
        case kEndLow:
            voice.end = SetLowWord(voice.end, value & 0xFFE0);
            break;
        case kRampRate:
            voice.ramp_rate = high;
            break;
        case kRampStart:
            voice.ramp_start = high;
            break;
        case kRampEnd:
            voice.ramp_end = high;
            break;
        case kCurrentVolume:
            voice.volume = value & 0xFFF0;
            break;
        case kCurrentHigh:
            voice.position = SetHighWord(voice.position, value);
            break;
        case kCurrentLow:
            voice.position = SetLowWord(voice.position, value);
            break;
        case kPan:
            voice.pan = high & 0x0F;
            break;
        case kRampControl: {
            const bool was_running = !(voice.ramp_control & (kStopped | kStop));
            voice.ramp_control = static_cast<uint8_t>(high & ~kIrqPending);
            voice.ramp_irq = (high & (kIrqPending | kIrqEnable)) == (kIrqPending | kIrqEnable);
            if (!was_running) voice.ramp_wait = 1u << (3 * (voice.ramp_rate >> 6));
            UpdateIrq();
            break;
        }
        case kActiveVoices:
            WriteActiveVoices(high);
            break;
        case kDmaControl:
            dma_control_ = high;
            break;
        case kDramAddressLow:
            dram_address_ = (dram_address_ & 0xF0000) | value;
            break;
        case kDramAddressHigh:
            dram_address_ = (dram_address_ & 0x0FFFF) | static_cast<uint32_t>(high & 0x0F) << 16;
            break;
        case kTimerControlRegister:
            timer_control_ = high;
            // Clearing a timer's enable acknowledges its pending interrupt.
            timer_status_ &= high;
            UpdateIrq();
            break;
        case kTimer1Count:
            timers_[0].count = high;
            break;
        case kTimer2Count:
            timers_[1].count = high;
            break;
        case kSamplingControl:
            sampling_control_ = high;
            break;
        case kReset:
            WriteReset(high);
            break;
        default:  // DMA address, sampling frequency, joystick trim: nothing here uses them
            break;
    }
}

uint16_t Gus::ReadRegister() {
    const VoiceRegisters& voice = voices_[voice_select_];
    auto byte = [](uint8_t b) { return static_cast<uint16_t>(b << 8); };
    switch (register_select_) {
        case kVoiceRead | kVoiceControl:
            return byte(static_cast<uint8_t>(voice.control | (voice.wave_irq ? kIrqPending : 0)));
        case kVoiceRead | kFrequencyControl:
            return voice.frequency;
        case kVoiceRead | kLoopStartHigh:
            return HighWord(voice.loop_start);
        case kVoiceRead | kLoopStartLow:
            return LowWord(voice.loop_start);
        case kVoiceRead | kEndHigh:
            return HighWord(voice.end);
        case kVoiceRead | kEndLow:
            return LowWord(voice.end);
        case kVoiceRead | kRampRate:
            return byte(voice.ramp_rate);
        case kVoiceRead | kRampStart:
            return byte(voice.ramp_start);
        case kVoiceRead | kRampEnd:
            return byte(voice.ramp_end);
        case kVoiceRead | kCurrentVolume:
            return voice.volume;
        case kVoiceRead | kCurrentHigh:
            return HighWord(voice.position);
        case kVoiceRead | kCurrentLow:
            return LowWord(voice.position);
        case kVoiceRead | kPan:
            return byte(voice.pan);
        case kVoiceRead | kRampControl:
            return byte(
                static_cast<uint8_t>(voice.ramp_control | (voice.ramp_irq ? kIrqPending : 0)));
        case kVoiceRead | kActiveVoices:
            return byte(static_cast<uint8_t>((active_voices_ - 1) | 0xC0));
        case kIrqSource: {
            // The lowest voice with a pending wave or ramp interrupt, its flags active low;
            // reading acknowledges them.
            for (int v = 0; v < kVoices; ++v) {
                if (voices_[v].wave_irq || voices_[v].ramp_irq) {
                    irq_voice_ = static_cast<uint8_t>(v);
                    break;
                }
            }
            VoiceRegisters& source = voices_[irq_voice_];
            const uint8_t result = static_cast<uint8_t>(
                0x20 | irq_voice_ | (source.wave_irq ? 0 : 0x80) | (source.ramp_irq ? 0 : 0x40));
            source.wave_irq = source.ramp_irq = false;
            UpdateIrq();
            return byte(result);
        }
        case kDmaControl: {
            const uint8_t result = static_cast<uint8_t>((dma_control_ & ~kDmaIrqPending) |
                                                        (dma_irq_ ? kDmaIrqPending : 0));
            dma_irq_ = false;
            UpdateIrq();
            return byte(result);
        }
        case kDramAddressLow:
            return static_cast<uint16_t>(dram_address_);
        case kDramAddressHigh:
            return byte(static_cast<uint8_t>(dram_address_ >> 16));
        case kTimerControlRegister:
            return byte(timer_control_);
        case kTimer1Count:
            return byte(timers_[0].count);
        case kTimer2Count:
            return byte(timers_[1].count);
        case kSamplingControl:
            return byte(sampling_control_);
        case kReset:
            return byte(reset_);
        default:
            return 0;
    }
}

void Gus::WriteTimerData(uint8_t value) {
    if (value & kResetExpired) {
        timers_[0].expired = timers_[1].expired = false;
        return;
    }
    const Time now = machine_.Now();
    const bool start[2] = {(value & kStartTimer1) != 0, (value & kStartTimer2) != 0};
    for (int i = 0; i < 2; ++i) {
        Timer& timer = timers_[i];
        if (start[i] && !timer.running) {
            // The first expiry comes one whole period after the start.
            timer.running = true;
            timer.next = now + (256 - timer.count) * timer.tick;
        } else if (!start[i]) {
            timer.running = false;
            timer.next = kNever;
        }
    }
    timer_masks_ = value & (kMaskTimer1 | kMaskTimer2);
    machine_.Reschedule();
}

void Gus::WriteReset(uint8_t value) {
    if (!(value & kRun)) {
        // Held in reset: every voice and ramp stopped and silent, interrupts and timers off.
        for (VoiceRegisters& voice : voices_) {
            voice.control = kStopped | kStop;
            voice.ramp_control = kStopped | kStop;
            voice.volume = 0;
            voice.wave_irq = voice.ramp_irq = false;
        }
        timer_status_ = 0;
        timer_control_ = 0;
        dma_irq_ = false;
        for (Timer& timer : timers_) {
            timer.running = false;
            timer.expired = false;
            timer.next = kNever;
        }
        value = 0;
    }
    reset_ = value & (kRun | kDacEnable | kMasterIrqEnable);
    UpdateIrq();
}

void Gus::WriteActiveVoices(uint8_t value) {
    const int voices = std::max(14, (value & 0x1F) + 1);
    if (voices == active_voices_) return;
    // The output clock starts again at the new rate from here; what is rendered so far goes
    // out at the old one.
    Deliver();
    epoch_ = machine_.Now();
    epoch_frame_ = rendered_;
    active_voices_ = voices;
    next_frame_time_ = FrameTime(rendered_ + 1);
    machine_.Reschedule();
}

Gus::VoiceState Gus::Voice(int voice) const {
    const VoiceRegisters& r = voices_[voice & (kVoices - 1)];
    return VoiceState{static_cast<uint8_t>(r.control | (r.wave_irq ? kIrqPending : 0)),
                      r.frequency,
                      r.loop_start,
                      r.end,
                      r.position,
                      r.volume,
                      r.pan,
                      static_cast<uint8_t>(r.ramp_control | (r.ramp_irq ? kIrqPending : 0))};
}

}  // namespace pc
