// A GF1 voice: its registers, playback with linear interpolation, loops and boundaries, and
// the volume ramp. A voice renders into a buffer of its own; the card sums them.
#include "pc/gus_voice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pc {
namespace {

enum VoiceRegister : uint8_t {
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

constexpr uint32_t kAddressMask = (1u << 20) - 1;   // 1 MB of card memory
constexpr uint32_t kPositionMask = (1u << 29) - 1;  // 20 address bits, 9 fraction bits
constexpr int kFractionBits = 9;

// gain(v) = 2^((v - 4095) / 256) in 1/65536 units, gain(0) = 0: the GF1's 12-bit log volume.
std::array<uint32_t, 4096> BuildGainTable() {
    std::array<uint32_t, 4096> table{};
    for (int v = 1; v < 4096; ++v) {
        table[v] = static_cast<uint32_t>(std::lround(65536.0 * std::exp2((v - 4095) / 256.0)));
    }
    return table;
}
const std::array<uint32_t, 4096> kGainTable = BuildGainTable();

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

// The sample at a 20.9 position, interpolated towards the next one, in 1/512 units. kWrap
// keeps the addresses inside the card's 1 MB; without it the caller has made sure that the
// next sample's address does not pass its end.
template <bool kWords, bool kWrap = true>
int32_t SampleAt(const uint8_t* memory, uint32_t position) {
    const uint32_t address = position >> kFractionBits;
    const auto fraction = static_cast<int32_t>(position & 0x1FF);
    int32_t s0, s1;
    if constexpr (kWords) {
        // 16-bit voices address words: bits 17-0 count words inside a 256 KB bank.
        auto word = [memory](uint32_t a) {
            const uint32_t byte = ((a & 0xC0000) | ((a & 0x1FFFF) << 1)) & kAddressMask;
            return static_cast<int32_t>(static_cast<int16_t>(
                       memory[byte] | memory[(byte + 1) & kAddressMask] << 8)) >>
                   8;
        };
        s0 = word(address);
        s1 = word(address + 1);
    } else if constexpr (kWrap) {
        s0 = static_cast<int8_t>(memory[address & kAddressMask]);
        s1 = static_cast<int8_t>(memory[(address + 1) & kAddressMask]);
    } else {
        s0 = static_cast<int8_t>(memory[address]);
        s1 = static_cast<int8_t>(memory[address + 1]);
    }
    return s0 * 512 + (s1 - s0) * fraction;
}

// Frames that stay short of the boundary, each giving (sample x 256) x gain x pan: the
// interpolated sample comes in 1/512 units, so one multiplier per side folds in the 1/2, the
// gain and the pan. With kAdd the frames are added to `out`, else written. Returns the
// position after them.
template <bool kWords, bool kDown, bool kAdd>
uint32_t PlayRun(const uint8_t* memory, uint32_t position, uint32_t step, uint32_t frames,
                 int32_t* out, int64_t left, int64_t right) {
    // |sample| <= 128 x 512 and a side's multiplier <= 32768 (full gain, full pan): every
    // product fits 32 bits.
    const auto l = static_cast<int32_t>(left);
    const auto r = static_cast<int32_t>(right);
    // The samples first, then both sides of a block at once: the second loop has no loads
    // from card memory and vectorises.
    constexpr uint32_t kBlock = 64;
    int32_t samples[kBlock];
    // The positions of a run move one way and stay inside 29 bits (short of the boundary, or
    // a single frame): when the highest one's next sample is inside the card's memory, no
    // address of the run wraps and 8-bit samples need no masking.
    const uint64_t highest = kDown ? position : position + uint64_t{frames - 1} * step;
    const bool wraps = kWords || (highest >> kFractionBits) >= kAddressMask;
    for (uint32_t first = 0; first < frames; first += kBlock) {
        const uint32_t n = std::min(kBlock, frames - first);
        if (wraps) {
            for (uint32_t i = 0; i < n; ++i) {
                samples[i] = SampleAt<kWords>(memory, position);
                position = kDown ? position - step : position + step;
            }
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                samples[i] = SampleAt<kWords, false>(memory, position);
                position = kDown ? position - step : position + step;
            }
        }
        int32_t* block = out + 2 * first;
        for (uint32_t i = 0; i < n; ++i) {
            if constexpr (kAdd) {
                block[2 * i] += (samples[i] * l) >> 16;
                block[2 * i + 1] += (samples[i] * r) >> 16;
            } else {
                block[2 * i] = (samples[i] * l) >> 16;
                block[2 * i + 1] = (samples[i] * r) >> 16;
            }
        }
    }
    return position;
}

using RunFunction = uint32_t (*)(const uint8_t*, uint32_t, uint32_t, uint32_t, int32_t*, int64_t,
                                 int64_t);
// By adding, 16-bit data, then direction.
constexpr RunFunction kRuns[2][2][2] = {
    {{PlayRun<false, false, false>, PlayRun<false, true, false>},
     {PlayRun<true, false, false>, PlayRun<true, true, false>}},
    {{PlayRun<false, false, true>, PlayRun<false, true, true>},
     {PlayRun<true, false, true>, PlayRun<true, true, true>}}};

}  // namespace

bool GusVoice::TakesWord(uint8_t reg) {
    switch (reg) {
        case kFrequencyControl:
        case kLoopStartHigh:
        case kLoopStartLow:
        case kEndHigh:
        case kEndLow:
        case kCurrentVolume:
        case kCurrentHigh:
        case kCurrentLow:
            return true;
        default:
            return false;
    }
}

void GusVoice::HoldInReset() {
    control_ = kStopped | kStop;
    ramp_control_ = kStopped | kStop;
    volume_ = 0;
    wave_irq_ = ramp_irq_ = false;
}

bool GusVoice::IrqEnabled() const {
    return ((control_ | ramp_control_) & kIrqEnable) != 0;
}

bool GusVoice::Running() const {
    return !(control_ & (kStopped | kStop));
}

void GusVoice::Write(uint8_t reg, uint16_t value) {
    const auto high = static_cast<uint8_t>(value >> 8);
    switch (reg) {
        case kVoiceControl:
            control_ = static_cast<uint8_t>(high & ~kIrqPending);
            wave_irq_ = (high & (kIrqPending | kIrqEnable)) == (kIrqPending | kIrqEnable);
            break;
        case kFrequencyControl:
            frequency_ = value;
            break;
        case kLoopStartHigh:
            loop_start_ = SetHighWord(loop_start_, value);
            break;
        case kLoopStartLow:
            // Loop start and end keep a 4-bit fraction (bits 8-5).
            loop_start_ = SetLowWord(loop_start_, value & 0xFFE0);
            break;
        case kEndHigh:
            end_ = SetHighWord(end_, value);
            break;
        case kEndLow:
            end_ = SetLowWord(end_, value & 0xFFE0);
            break;
        case kRampRate:
            ramp_rate_ = high;
            break;
        case kRampStart:
            ramp_start_ = high;
            break;
        case kRampEnd:
            ramp_end_ = high;
            break;
        case kCurrentVolume:
            volume_ = value & 0xFFF0;
            break;
        case kCurrentHigh:
            position_ = SetHighWord(position_, value);
            break;
        case kCurrentLow:
            position_ = SetLowWord(position_, value);
            break;
        case kPan:
            pan_ = high & 0x0F;
            break;
        case kRampControl: {
            const bool was_running = !(ramp_control_ & (kStopped | kStop));
            ramp_control_ = static_cast<uint8_t>(high & ~kIrqPending);
            ramp_irq_ = (high & (kIrqPending | kIrqEnable)) == (kIrqPending | kIrqEnable);
            if (!was_running) ramp_wait_ = 1u << (3 * (ramp_rate_ >> 6));
            break;
        }
        default:
            break;
    }
}

uint16_t GusVoice::Read(uint8_t reg) const {
    auto byte = [](uint8_t b) { return static_cast<uint16_t>(b << 8); };
    switch (reg) {
        case kVoiceControl:
            return byte(static_cast<uint8_t>(control_ | (wave_irq_ ? kIrqPending : 0)));
        case kFrequencyControl:
            return frequency_;
        case kLoopStartHigh:
            return HighWord(loop_start_);
        case kLoopStartLow:
            return LowWord(loop_start_);
        case kEndHigh:
            return HighWord(end_);
        case kEndLow:
            return LowWord(end_);
        case kRampRate:
            return byte(ramp_rate_);
        case kRampStart:
            return byte(ramp_start_);
        case kRampEnd:
            return byte(ramp_end_);
        case kCurrentVolume:
            return volume_;
        case kCurrentHigh:
            return HighWord(position_);
        case kCurrentLow:
            return LowWord(position_);
        case kPan:
            return byte(pan_);
        case kRampControl:
            return byte(static_cast<uint8_t>(ramp_control_ | (ramp_irq_ ? kIrqPending : 0)));
        default:
            return 0;
    }
}

GusVoiceState GusVoice::State() const {
    return GusVoiceState{static_cast<uint8_t>(control_ | (wave_irq_ ? kIrqPending : 0)),
                         frequency_,
                         loop_start_,
                         end_,
                         position_,
                         volume_,
                         pan_,
                         static_cast<uint8_t>(ramp_control_ | (ramp_irq_ ? kIrqPending : 0))};
}

bool GusVoice::Render(const uint8_t* memory, int32_t* out, uint32_t frames, bool add) {
    bool sounded = false;
    for (uint32_t at = 0; at < frames;) {
        // The volume holds between two steps of a running ramp.
        const bool ramping = !(ramp_control_ & (kStopped | kStop));
        const uint32_t left_over = frames - at;
        const uint32_t span = ramping ? std::min(left_over, std::max(ramp_wait_, 1u)) : left_over;

        const int64_t gain = kGainTable[volume_ >> 4];
        const int64_t pan = pan_ & 0x0F;
        const int64_t left = (gain * (15 - pan) + 15) / 30;
        const int64_t right = (gain * pan + 15) / 30;
        // With both multipliers 0 every frame of the span is 0, whatever the voice plays; so
        // is a stopped voice held on a sample that comes out as 0.
        const bool audible = left != 0 || right != 0;
        const bool running = Running();
        int32_t held_left = 0, held_right = 0;
        const auto hold = [&] {
            // A stopped voice holds its position and keeps giving that sample.
            const int64_t s = control_ & kData16 ? SampleAt<true>(memory, position_)
                                                 : SampleAt<false>(memory, position_);
            held_left = static_cast<int32_t>((s * left) >> 16);
            held_right = static_cast<int32_t>((s * right) >> 16);
        };
        if (audible && !running) hold();
        const bool sounds = running ? audible : held_left != 0 || held_right != 0;
        int32_t* span_out = out + 2 * at;
        if (sounds && !sounded) {
            if (!add) std::fill(out, span_out, 0);
            sounded = true;
        }
        const uint32_t played = running ? Play(memory, span_out, span, left, right, add) : 0;
        if (sounds) {
            if (running && played < span) hold();
            for (uint32_t i = played; i < span; ++i) {
                span_out[2 * i] = add ? span_out[2 * i] + held_left : held_left;
                span_out[2 * i + 1] = add ? span_out[2 * i + 1] + held_right : held_right;
            }
        } else if (sounded && !add) {
            std::fill(span_out, span_out + 2 * span, 0);
        }

        at += span;
        if (ramping) {
            ramp_wait_ = ramp_wait_ > span ? ramp_wait_ - span : 0;
            if (ramp_wait_ == 0) StepRamp();
        }
    }
    return sounded;
}

uint32_t GusVoice::Play(const uint8_t* memory, int32_t* out, uint32_t frames, int64_t left,
                        int64_t right, bool add) {
    const uint32_t step = frequency_ >> 1;
    const bool words = control_ & kData16;
    const bool audible = left != 0 || right != 0;
    uint32_t done = 0;
    while (done < frames && Running()) {
        const bool down = control_ & kDown;
        const uint32_t boundary = down ? loop_start_ : end_;
        const uint64_t to_boundary = FramesToBoundary(position_, step, boundary, down);
        const auto run = static_cast<uint32_t>(std::min<uint64_t>(to_boundary, frames - done));
        if (audible) {
            position_ =
                kRuns[add][words][down](memory, position_, step, run, out + 2 * done, left, right);
        } else {
            position_ = down ? position_ - run * step : position_ + run * step;
        }
        done += run;
        if (run < to_boundary) break;
        CrossBoundary(boundary, down);
    }
    return done;
}

void GusVoice::CrossBoundary(uint32_t boundary, bool down) {
    if (control_ & kIrqEnable) wave_irq_ = true;
    if (ramp_control_ & kRollOver) {
        // Roll-over: only the interrupt; the voice runs on through memory.
    } else if (control_ & kLoop) {
        if (control_ & kBidirectional) {
            control_ ^= kDown;
            position_ =
                down ? boundary + (boundary - position_) : boundary - (position_ - boundary);
        } else if (down) {
            position_ = end_ - (loop_start_ - position_);
        } else {
            position_ = loop_start_ + (position_ - end_);
        }
    } else {
        control_ |= kStopped;
        position_ = boundary;
    }
    position_ &= kPositionMask;
}

void GusVoice::StepRamp() {
    // Rate bits 7-6: one step every 1, 8, 64 or 512 frames; bits 5-0: the step in 12-bit
    // volume units. Start and end are volume bits 11-4.
    ramp_wait_ = 1u << (3 * (ramp_rate_ >> 6));
    const int increment = ramp_rate_ & 0x3F;
    const int start = ramp_start_ << 4;
    const int end = ramp_end_ << 4;
    int volume = volume_ >> 4;
    const bool down = ramp_control_ & kDown;
    volume += down ? -increment : increment;
    const bool crossed = down ? volume <= start : volume >= end;
    if (crossed) {
        if (ramp_control_ & kIrqEnable) ramp_irq_ = true;
        if (ramp_control_ & kLoop) {
            if (ramp_control_ & kBidirectional) {
                ramp_control_ ^= kDown;
                volume = down ? start : end;
            } else {
                volume = down ? end : start;
            }
        } else {
            ramp_control_ |= kStopped;
            volume = down ? start : end;
        }
    }
    volume = std::clamp(volume, 0, 4095);
    volume_ = static_cast<uint16_t>((volume << 4) | (volume_ & 0x0F));
}

}  // namespace pc
