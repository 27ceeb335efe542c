// Row and tick sequencer. The card's timer decides when a tick comes; every `Speed` ticks a
// row is read from the working copy, and every tick starts the pending notes and writes the
// six channels' volumes on voices 0 to 5.
#include "intro/music/sequencer.h"

#include "intro/music/effect_commands.h"
#include "intro/music/gf1.h"
#include "intro/music/module_loader.h"
#include "pc/platform.h"

namespace intro {

uint16_t Speed = 0;
uint16_t TickCounter = 0;
uint8_t CurrentRow = 0;
uint16_t OrderIndex = 0;
uint16_t PatternOffset = 2;  // past the packed length, which the player never uses
bool OrderMovedOn = false;
ChannelState Channels[PatternChannels];

// Octave-0 periods of C to B; each octave up halves them.
const uint16_t PeriodTable[12] = {1712, 1616, 1524, 1440, 1356, 1280,
                                  1208, 1140, 1076, 1016, 960,  907};

// Channel volume 0 to 64 as the card's logarithmic current volume (register 09h).
const uint16_t VolumeTable[65] = {
    0x6D60, 0x9C70, 0xA8D0, 0xAB50, 0xADD0, 0xB800, 0xB940, 0xBA50, 0xBB80, 0xBC90, 0xBDA0,
    0xBEC0, 0xBFE0, 0xC870, 0xC8F0, 0xC980, 0xCA00, 0xCA80, 0xCB00, 0xCB80, 0xCBF0, 0xCC70,
    0xCCF0, 0xCD70, 0xCDE0, 0xCE70, 0xCEE0, 0xCF50, 0xCFD0, 0xD820, 0xD860, 0xD8A0, 0xD8D0,
    0xD910, 0xD960, 0xD990, 0xD9C0, 0xDA10, 0xDA40, 0xDA70, 0xDAB0, 0xDAE0, 0xDB20, 0xDB50,
    0xDB90, 0xDBD0, 0xDC00, 0xDC40, 0xDC80, 0xDCC0, 0xDCE0, 0xDD20, 0xDD70, 0xDD90, 0xDDD0,
    0xDE00, 0xDE40, 0xDE60, 0xDEB0, 0xDED0, 0xDF20, 0xDF50, 0xDF90, 0xDFC0, 0xDFC0};

namespace {

constexpr uint8_t HasNoteAndInstrument = 0x20;
constexpr uint8_t HasVolume = 0x40;
constexpr uint8_t HasCommand = 0x80;
constexpr uint8_t ChannelMask = 0x1F;
constexpr uint8_t MaxVolume = 64;

// Ticks per second are 2500 x step / 65536: tempo x 4 x 65536 / 25000 gives tempo x 2 / 5.
constexpr uint32_t TempoScale = 262144;
constexpr uint32_t TempoDivisor = 25000;
constexpr uint8_t SlowestTempo = 20;

// Period 1712 plays a C2Spd of 8363 at 8363 Hz.
constexpr uint32_t PeriodC2Spd = 8363;
// The frequency control is the note's frequency (14,317,056 / period, here taken x 100)
// divided by 39. The card at 16 voices wants it divided by 37.7, so every note sounds 60 cents
// flat, all alike: the tune stays in tune with itself.
constexpr uint32_t PeriodClock = 1431705600;
constexpr uint32_t FrequencyDivisor = 3900;

// The row being played, where ReadRow found it, for the host's record of where the song is.
struct PlayingRow {
    bool read = false;
    uint16_t order = 0;
    uint8_t pattern = 0;
    uint8_t row = 0;
};
PlayingRow Playing;

uint32_t PatternStart() {
    const uint8_t pattern = CopyByte(OrderListOffset + OrderIndex);
    const uint32_t pointers =
        OrderListOffset + HeaderWord(OrdNumOffset) + 2u * HeaderWord(InsNumOffset);
    return 16u * CopyWord(pointers + 2u * pattern);
}

bool OrderHasPattern() {
    return CopyByte(OrderListOffset + OrderIndex) < HeaderWord(PatNumOffset);
}

void WriteVolume(uint8_t voice, uint8_t volume) {
    Gf1Delay();
    Gf1SelectVoice(voice);
    Gf1Write16(Gf1CurrentVolume, VolumeTable[volume]);
}

void WriteControl(uint8_t voice, uint8_t control) {
    Gf1SelectVoice(voice);
    Gf1Write8(Gf1VoiceControl, control);
}

void WriteAddress(uint8_t voice, uint8_t high_register, uint32_t address) {
    Gf1SelectVoice(voice);
    Gf1WriteAddress(high_register, static_cast<uint16_t>(address),
                    static_cast<uint8_t>(address >> 16));
}

void StartVoice(uint8_t voice, ChannelState& channel) {
    channel.trigger_pending = false;
    pc::MarkNoteStart(voice, channel.note, channel.instrument, channel.volume, channel.command,
                      channel.info);
    WriteVolume(voice, 0);
    Gf1Delay();
    WriteControl(voice, Gf1VoiceStop);
    // A note before any instrument has no sample to start: the voice stays stopped.
    if (channel.instrument == 0) return;

    const uint32_t header = InstrumentHeader(channel.instrument);
    const uint32_t base = CopyDword(header + InstrumentCardAddress);
    const bool loops = (CopyByte(header + InstrumentFlags) & LoopFlag) != 0;
    uint32_t start = base;
    if (channel.command == EffectSampleOffset) start += channel.info * 256u;
    WriteAddress(voice, Gf1CurrentHigh, start);
    WriteAddress(voice, Gf1LoopStartHigh, base + CopyDword(header + InstrumentLoopBegin));
    WriteAddress(voice, Gf1EndHigh,
                 base + CopyDword(header + (loops ? InstrumentLoopEnd : InstrumentLength)));

    if (channel.note < NoteCut) {
        const uint16_t c2spd = CopyWord(header + InstrumentC2Spd);
        channel.period = NoteToPeriod(channel.note, c2spd);
        channel.c2spd = c2spd;
        Gf1Delay();
        SetVoiceFrequency(voice, channel.period);
        Gf1Delay();
        WriteControl(voice, loops ? Gf1VoiceRunLooped : Gf1VoiceRunOnce);
        Gf1Delay();
    }
}

}  // namespace

void SetTempo(uint8_t tempo) {
    if (tempo < SlowestTempo) return;
    TempoStep = static_cast<uint16_t>(tempo * TempoScale / TempoDivisor);
    TempoAccumulator = 0;
}

void ResetSequencer() {
    TempoStep = InitialTempoStep;
    TempoAccumulator = 0;
    Speed = 0;
    TickCounter = 0;
    CurrentRow = 0;
    OrderIndex = 0;
    PatternOffset = 2;
    OrderMovedOn = false;
    Playing = {};
    for (ChannelState& channel : Channels)
        channel = ChannelState{};
}

void PlayerTick() {
    // Without a working copy there is nothing to play.
    if (ModuleCopy == nullptr) return;
    ++TickCounter;
    if (TickCounter >= Speed) {
        TickCounter = 0;
        ReadRow();
        RowEffects();
    }
    UpdateVoices();
    TickEffects();
    if (Playing.read)
        pc::MarkSongPosition(Playing.order, Playing.pattern, Playing.row, TickCounter);
}

void ReadRow() {
    Playing = {true, OrderIndex, CopyByte(OrderListOffset + OrderIndex), CurrentRow};
    OrderMovedOn = false;
    for (ChannelState& channel : Channels) {
        channel.command = 0;
        channel.info = 0;
    }

    // An order byte that names no pattern plays as empty rows.
    if (OrderHasPattern()) {
        const uint32_t start = PatternStart();
        for (;;) {
            const uint8_t what = CopyByte(start + PatternOffset++);
            if (what == 0) break;
            ChannelState& channel = Channels[what & ChannelMask];
            if (what & HasNoteAndInstrument) {
                const uint8_t note = CopyByte(start + PatternOffset++);
                const uint8_t instrument = CopyByte(start + PatternOffset++);
                // No note (255) starts the channel's last note again.
                if (note != NoNote) channel.note = note;
                channel.trigger_pending = true;
                if (instrument != 0) {
                    channel.instrument = instrument;
                    channel.volume = CopyByte(InstrumentHeader(instrument) + InstrumentVolume);
                    if (channel.volume > MaxVolume) channel.volume = MaxVolume;
                }
            }
            if (what & HasVolume) {
                const uint8_t volume = CopyByte(start + PatternOffset++);
                if (volume != 255) channel.volume = volume > MaxVolume ? MaxVolume : volume;
            }
            if (what & HasCommand) {
                channel.command = CopyByte(start + PatternOffset++);
                channel.info = CopyByte(start + PatternOffset++);
            }
        }
    }

    ++CurrentRow;
    if (CurrentRow >= RowsPerPattern) {
        ++OrderIndex;
        WrapOrder();
        PatternOffset = 2;
        CurrentRow = 0;
        OrderMovedOn = true;
    }
}

void WrapOrder() {
    if (OrderIndex >= HeaderWord(OrdNumOffset) ||
        CopyByte(OrderListOffset + OrderIndex) == OrderEnd)
        OrderIndex = 0;
}

void UpdateVoices() {
    for (uint8_t voice = 0; voice < PlayedChannels; ++voice) {
        ChannelState& channel = Channels[voice];
        if (channel.trigger_pending) StartVoice(voice, channel);
        WriteVolume(voice, channel.volume);
    }
}

uint16_t NoteToPeriod(uint8_t note, uint16_t c2spd) {
    const uint8_t semitone = note & 0x0F;
    // Semitones 12 to 15 are no notes, and a C2Spd of 0 has no period: both give period 0,
    // which leaves the frequency alone.
    if (semitone >= 12 || c2spd == 0) return 0;
    const uint32_t octave_period = PeriodTable[semitone] >> (note >> 4);
    const uint32_t period = octave_period * 16 * PeriodC2Spd / c2spd;
    return period > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(period);
}

void SetVoiceFrequency(uint8_t voice, uint16_t period) {
    if (period == 0) return;
    const uint32_t control = PeriodClock / period / FrequencyDivisor;
    Gf1SelectVoice(voice);
    Gf1Write16(Gf1FrequencyControl, control > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(control));
}

}  // namespace intro
