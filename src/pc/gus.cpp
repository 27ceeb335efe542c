// The GF1: register file, sample memory, voice synthesis and timers. A voice is played up to
// the present before anything changes it or looks at it, so each register change lands on the
// right output frame.
#include "pc/gus.h"

#include <algorithm>
#include <bit>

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

// GF1 registers. Voice registers 00h-0Dh are the voice's own (gus_voice.h), read back at
// their number + 80h.
enum Register : uint8_t {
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

// Output frames per delivery to the host: about 6.6 ms at 38587.5 Hz.
constexpr uint32_t kDeliveryFrames = 256;

bool Is16BitRegister(uint8_t reg) {
    if (reg <= GusVoice::kLastRegister) return GusVoice::TakesWord(reg);
    return reg == kDmaAddress || reg == kDramAddressLow;
}

}  // namespace

Gus::Gus(Machine& machine, uint16_t base) : machine_(machine), base_(base), memory_(kMemorySize) {
    PortHandler bytes;
    bytes.context = this;
    bytes.device = "the sound card";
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
    for (GusVoice& voice : voices_) {
        voice = GusVoice{};
        voice.HoldInReset();
    }
    wave_irqs_ = ramp_irqs_ = 0;
    irq_voices_ = 0;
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
    clock_ = TickClock(kVoiceClockHz, 14);
    epoch_ = machine_.Now();
    epoch_frame_ = due_;
    next_frame_time_ = FrameTime(due_ + 1);
    // What was not delivered is lost with the reset.
    block_start_ = due_;
    voice_at_.fill(due_);
    mix_.clear();
    for (std::vector<int32_t>& voice : voice_pending_)
        voice.clear();
    machine_.Reschedule();
}

// --- Time ------------------------------------------------------------------------------------

Time Gus::FrameTime(uint64_t frame) const {
    return epoch_ + clock_.TimeOfTick(frame - epoch_frame_);
}

void Gus::Count(FrameCounters& counters) {
    counters.card = true;
    counters.card_port = base_;
    counters.card_irq = static_cast<int8_t>(kLatchIrq[irq_latch_ & 7]);
    counters.active_voices = static_cast<uint8_t>(active_voices_);
    counters.rate_millihertz = RateMillihertz();
    for (int v = 0; v < kVoices; ++v)
        counters.voices[v] = Voice(v);
}

uint32_t Gus::RateMillihertz() const {
    const uint64_t n = static_cast<uint64_t>(active_voices_);
    return static_cast<uint32_t>((kVoiceClockHz * 1000 + n / 2) / n);
}

void Gus::CatchUp(Time now) {
    if (now < next_frame_time_) return;
    due_ = epoch_frame_ + clock_.TicksAt(now - epoch_);
    mix_.resize(2 * static_cast<size_t>(due_ - block_start_));
    // A voice that may raise an interrupt is played up to every access, so that its interrupt
    // comes at the access where it would with every voice played to the present.
    for (uint32_t voices = irq_voices_; voices != 0; voices &= voices - 1)
        PlayVoice(std::countr_zero(voices), due_);
    next_frame_time_ = FrameTime(due_ + 1);
}

void Gus::RunTimers(Time now) {
    for (int i = 0; i < 2; ++i) {
        Timer& timer = timers_[i];
        while (timer.running && timer.next <= now) {
            if (!(timer_masks_ & (i == 0 ? kMaskTimer1 : kMaskTimer2))) timer.expired = true;
            ++machine_.Counting().card_timer_ticks[i];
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
    if (due_ - block_start_ >= kDeliveryFrames) Deliver();
}

Time Gus::NextEvent() const {
    const uint64_t frames_left =
        kDeliveryFrames - std::min<uint64_t>(due_ - block_start_, kDeliveryFrames);
    Time next = FrameTime(due_ + std::max<uint64_t>(frames_left, 1));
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
    PlayVoices(due_);
    const auto frames = static_cast<size_t>(due_ - block_start_);
    if (frames == 0) return;
    const size_t values = 2 * frames;
    if (keep_voice_output_) {
        for (const std::vector<int32_t>& share : voice_pending_) {
            for (size_t i = 0; i < values; ++i)
                mix_[i] += share[i];
        }
    }
    pending_.resize(values);
    for (size_t i = 0; i < values; ++i)
        pending_[i] = static_cast<int16_t>(std::clamp(mix_[i], -32768, 32767));
    if (machine_.Hooks().audio) {
        machine_.Hooks().audio(pending_.data(), frames, RateMillihertz(), FrameTime(block_start_));
    }
    block_start_ = due_;
    mix_.clear();
    for (std::vector<int32_t>& voice : voice_pending_)
        voice.clear();
}

void Gus::KeepVoiceOutput(bool keep) {
    // What is pending goes out as it was kept, so each voice's share lines up with its block.
    Deliver();
    keep_voice_output_ = keep;
}

std::span<const int32_t> Gus::VoiceOutput(int voice) const {
    return voice_pending_[voice & (kVoices - 1)];
}

// --- Synthesis -------------------------------------------------------------------------------

void Gus::PlayVoice(int voice, uint64_t to) {
    uint64_t& at = voice_at_[voice];
    if (at >= to) return;
    const auto frames = static_cast<uint32_t>(to - at);
    const size_t offset = 2 * static_cast<size_t>(at - block_start_);
    // A voice the card does not service, or a card held in reset or with its DAC off, plays
    // nothing and stands still.
    const bool plays =
        voice < active_voices_ && (reset_ & (kRun | kDacEnable)) == (kRun | kDacEnable);
    if (keep_voice_output_) {
        std::vector<int32_t>& share = voice_pending_[voice];
        share.resize(2 * static_cast<size_t>(to - block_start_), 0);
        // Frames that are silent stay as the resize left them, 0.
        if (plays) voices_[voice].Render(memory_.data(), share.data() + offset, frames);
    } else if (plays) {
        voices_[voice].Render(memory_.data(), mix_.data() + offset, frames, true);
    }
    at = to;
    if (plays && voices_[voice].IrqPending()) NoteVoiceIrq(voice);
}

void Gus::PlayVoices(uint64_t to) {
    for (int v = 0; v < kVoices; ++v)
        PlayVoice(v, to);
}

Gus::VoiceState Gus::Voice(int voice) {
    const int v = voice & (kVoices - 1);
    PlayVoice(v, due_);
    return voices_[v].State();
}

// --- Interrupts ------------------------------------------------------------------------------

uint8_t Gus::IrqStatus() const {
    uint8_t status = timer_status_;
    if (wave_irqs_) status |= kStatusWave;
    if (ramp_irqs_) status |= kStatusRamp;
    if (dma_irq_) status |= kStatusDma;
    return status;
}

void Gus::NoteVoiceIrq(int voice) {
    const uint32_t bit = 1u << voice;
    const GusVoice& v = voices_[voice];
    wave_irqs_ = v.WaveIrq() ? wave_irqs_ | bit : wave_irqs_ & ~bit;
    ramp_irqs_ = v.RampIrq() ? ramp_irqs_ | bit : ramp_irqs_ & ~bit;
    irq_voices_ = v.IrqEnabled() ? irq_voices_ | bit : irq_voices_ & ~bit;
    UpdateIrq();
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
        if (irq >= 0) {
            machine_.pic().RaiseLine(irq);
        } else {
            ++machine_.Counting().card_irq_lost;
        }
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
            // Every voice reads the memory it played as it was then.
            PlayVoices(due_);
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
    ++machine_.Counting().gf1_writes[register_select_];
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    if (register_select_ <= GusVoice::kLastRegister) {
        PlayVoice(voice_select_, due_);
        voices_[voice_select_].Write(register_select_, value);
        // A write to a control register can set or clear the voice's pending interrupts.
        NoteVoiceIrq(voice_select_);
        return;
    }
    switch (register_select_) {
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
            // Run and DAC enable decide whether the voices play at all.
            PlayVoices(due_);
            WriteReset(high);
            break;
        default:  // DMA address, sampling frequency, joystick trim: nothing here uses them
            break;
    }
}

uint16_t Gus::ReadRegister() {
    ++machine_.Counting().gf1_reads[register_select_];
    auto byte = [](uint8_t b) { return static_cast<uint16_t>(b << 8); };
    if (register_select_ >= kVoiceRead &&
        register_select_ <= (kVoiceRead | GusVoice::kLastRegister)) {
        PlayVoice(voice_select_, due_);
        return voices_[voice_select_].Read(static_cast<uint8_t>(register_select_ - kVoiceRead));
    }
    switch (register_select_) {
        case kVoiceRead | kActiveVoices:
            return byte(static_cast<uint8_t>((active_voices_ - 1) | 0xC0));
        case kIrqSource: {
            // The lowest voice with a pending wave or ramp interrupt, its flags active low;
            // reading acknowledges them.
            const uint32_t pending = wave_irqs_ | ramp_irqs_;
            if (pending) irq_voice_ = static_cast<uint8_t>(std::countr_zero(pending));
            PlayVoice(irq_voice_, due_);
            GusVoice& source = voices_[irq_voice_];
            const uint8_t result = static_cast<uint8_t>(
                0x20 | irq_voice_ | (source.WaveIrq() ? 0 : 0x80) | (source.RampIrq() ? 0 : 0x40));
            source.AcknowledgeIrq();
            NoteVoiceIrq(irq_voice_);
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
        for (GusVoice& voice : voices_)
            voice.HoldInReset();
        wave_irqs_ = ramp_irqs_ = 0;
        irq_voices_ = 0;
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
    epoch_frame_ = due_;
    active_voices_ = voices;
    clock_ = TickClock(kVoiceClockHz, static_cast<uint64_t>(voices));
    next_frame_time_ = FrameTime(due_ + 1);
    machine_.Reschedule();
}

}  // namespace pc
