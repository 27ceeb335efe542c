// Effect commands. A row's command lasts that row only; what carries over from row to row is
// the memory each channel keeps (slide parameter, portamento target and speed, vibrato).
#include "intro/music/effect_commands.h"

#include <algorithm>

#include "intro/music/gf1.h"
#include "intro/music/module_loader.h"
#include "intro/music/sequencer.h"

namespace intro {

const uint8_t VibratoSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                 224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

namespace {

constexpr int MaxVolume = 64;

uint8_t High(uint8_t parameter) {
    return parameter >> 4;
}
uint8_t Low(uint8_t parameter) {
    return parameter & 0x0F;
}

void WriteFrequency(uint8_t voice, uint16_t period) {
    Gf1Delay();
    SetVoiceFrequency(voice, period);
}

uint8_t SlideParameter(ChannelState& channel) {
    if (channel.info == 0) return channel.slide_memory;
    channel.slide_memory = channel.info;
    return channel.info;
}

// D's first-tick part: xF raises by x once, Fy lowers by y once.
void FineVolumeSlide(ChannelState& channel, uint8_t p) {
    if (Low(p) == 0x0F)
        channel.volume = static_cast<uint8_t>(std::min(MaxVolume, channel.volume + High(p)));
    else if (High(p) == 0x0F)
        channel.volume = static_cast<uint8_t>(std::max(0, channel.volume - Low(p)));
}

// The every-tick part of D, K and L. xF and Fy (y not 0) are fine slides, left to the first
// tick; 0Fh slides down and F0h up on every tick like their neighbours.
void VolumeSlide(ChannelState& channel, uint8_t p) {
    if (p > 0xF0) return;
    if (Low(p) == 0x0F && p != 0x0F) return;
    if (p <= 0x0F)
        channel.volume = static_cast<uint8_t>(std::max(0, channel.volume - p));
    else
        channel.volume = static_cast<uint8_t>(std::min(MaxVolume, channel.volume + High(p)));
}

void PortamentoSetUp(ChannelState& channel) {
    // The note of a G row is the portamento's target, not a new start of the voice.
    channel.trigger_pending = false;
    // Before any instrument there is no C2Spd to aim with.
    if (channel.note >= NoteCut || channel.instrument == 0) return;
    const uint32_t header = InstrumentHeader(channel.instrument);
    channel.porta_target = NoteToPeriod(channel.note, CopyWord(header + InstrumentC2Spd));
    channel.porta_direction =
        channel.porta_target >= channel.period ? PortaDirection::Up : PortaDirection::Down;
}

void PortamentoStep(uint8_t voice, ChannelState& channel, uint8_t parameter) {
    uint8_t speed = parameter;
    if (speed == 0) {
        speed = channel.porta_speed;
        if (speed == 0) return;
    } else {
        channel.porta_speed = speed;
    }
    const uint32_t step = 4u * speed;
    const uint32_t period = channel.period;
    if (channel.porta_direction == PortaDirection::Up)
        channel.period =
            static_cast<uint16_t>(std::min<uint32_t>(period + step, channel.porta_target));
    else if (period < step)
        channel.period = channel.porta_target;
    else
        channel.period =
            static_cast<uint16_t>(std::max<uint32_t>(period - step, channel.porta_target));
    WriteFrequency(voice, channel.period);
}

void Vibrato(uint8_t voice, ChannelState& channel, uint8_t parameter) {
    if (parameter != 0) {
        uint8_t speed = High(channel.vibrato_params);
        uint8_t depth = Low(channel.vibrato_params);
        if (Low(parameter) != 0) depth = Low(parameter);
        if (High(parameter) != 0) speed = High(parameter);
        channel.vibrato_params = static_cast<uint8_t>(speed << 4 | depth);
    }
    const uint8_t depth = Low(channel.vibrato_params);
    const uint8_t speed = High(channel.vibrato_params);
    const uint32_t delta = (depth * VibratoSine[(channel.vibrato_position >> 2) & 31]) >> 7;
    // The first half of the phase bends the period up, the second half down.
    const uint32_t period =
        channel.vibrato_position < 128 ? channel.period + 4 * delta : channel.period - 4 * delta;
    WriteFrequency(voice, static_cast<uint16_t>(period));
    channel.vibrato_position = static_cast<uint8_t>(channel.vibrato_position + 4 * speed);
}

void Arpeggio(uint8_t voice, ChannelState& channel) {
    const uint8_t p = channel.info != 0 ? channel.info : channel.slide_memory;
    channel.slide_memory = p;
    // Counted back from the row's end, so the cycle's phase depends on the speed.
    const int step = static_cast<uint16_t>(Speed - TickCounter) % 3;
    const uint8_t add = step == 0 ? High(p) : step == 2 ? Low(p) : 0;
    int octave = High(channel.note);
    int semitone = Low(channel.note) + add;
    for (int i = 0; i < 2 && semitone >= 12; ++i) {
        semitone -= 12;
        ++octave;
    }
    if (channel.c2spd == 0) return;
    channel.period = NoteToPeriod(static_cast<uint8_t>(octave << 4 | semitone), channel.c2spd);
    WriteFrequency(voice, channel.period);
}

}  // namespace

void RowEffects() {
    for (uint8_t voice = 0; voice < PlayedChannels; ++voice) {
        ChannelState& channel = Channels[voice];
        switch (channel.command) {
            case EffectSetSpeed:
                Speed = channel.info;
                break;
            case EffectPatternBreak:
                // The target row is not used: the next pattern always starts at its row 0.
                if (!OrderMovedOn) {
                    ++OrderIndex;
                    WrapOrder();
                    OrderMovedOn = true;
                }
                PatternOffset = 2;
                CurrentRow = 0;
                break;
            case EffectVolumeSlide:
                FineVolumeSlide(channel, SlideParameter(channel));
                break;
            case EffectTonePortamento:
                PortamentoSetUp(channel);
                break;
            case EffectSetTempo:
                SetTempo(channel.info);
                break;
            default:
                break;
        }
    }
}

void TickEffects() {
    for (uint8_t voice = 0; voice < PlayedChannels; ++voice) {
        ChannelState& channel = Channels[voice];
        switch (channel.command) {
            case EffectVolumeSlide:
                VolumeSlide(channel, SlideParameter(channel));
                break;
            case EffectTonePortamento:
                PortamentoStep(voice, channel, channel.info);
                break;
            case EffectVibrato:
                Vibrato(voice, channel, channel.info);
                break;
            case EffectArpeggio:
                Arpeggio(voice, channel);
                break;
            case EffectVibratoSlide:
                VolumeSlide(channel, SlideParameter(channel));
                Vibrato(voice, channel, 0);
                break;
            case EffectPortamentoSlide:
                VolumeSlide(channel, SlideParameter(channel));
                PortamentoStep(voice, channel, 0);
                break;
            default:
                break;
        }
    }
}

}  // namespace intro
