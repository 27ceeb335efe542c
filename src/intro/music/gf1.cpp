// The GF1 layer: everything the player says to the card goes through these few procedures, one
// port access at a time. Nothing is read back to check that a card is there.
#include "intro/music/gf1.h"

#include "pc/platform.h"

namespace intro {

Gf1PortSet Gf1Ports = {};

const IrqLatch IrqLatchTable[7] = {
    {2, 1, 0x0A},  // the bus's IRQ 2 comes in as IRQ 9; the BIOS passes it on to INT 0Ah
    {3, 3, 0x0B}, {5, 2, 0x0D}, {7, 4, 0x0F}, {11, 5, 0x73}, {12, 6, 0x74}, {15, 7, 0x77},
};

namespace {

// Mix control. A write here opens the IRQ/DMA control port for exactly one write, to the
// latch that bit 6 picks; a write to Voice select closes it again.
constexpr uint8_t MixLineInOff = 0x01;
constexpr uint8_t MixLatchesEnabled = 0x08;
constexpr uint8_t MixSelectIrqLatch = 0x40;

// The player never uses DMA, but the DMA latch is written all the same.
constexpr uint8_t DmaLatchCode = 1;
constexpr uint8_t DmaLatchFirstWrite = 0x80;

// Reset register values.
constexpr uint8_t ResetHold = 0;
constexpr uint8_t ResetRun = 1;
constexpr uint8_t ResetRunDacIrq = 7;  // run, DAC on, voice interrupts on

constexpr uint8_t MidiReset = 3;
constexpr int CardVoices = 32;
constexpr int ActiveVoiceCount = 16;
constexpr uint8_t PanCentre = 7;
constexpr uint8_t RampStopped = 3;

// An ISA read of an unused port takes about a microsecond whatever answers it.
constexpr uint16_t DelayPort = 0x300;
constexpr int DelayReads = 7;

// Interrupts stay off from a register select to its data, so that a handler coming in (the
// card's own, entered again while a tick is at work) falls only between two accesses, where
// it may select registers of its own. Held as PUSHF; CLI ... POPF: a caller that had them
// off keeps them off.
bool HoldInterrupts() {
    const bool were_enabled = pc::InterruptsEnabled();
    pc::DisableInterrupts();
    return were_enabled;
}

void ReleaseInterrupts(bool were_enabled) {
    if (were_enabled) pc::EnableInterrupts();
}

void SetDramAddress(uint32_t address) {
    Gf1Write16(Gf1DramAddressLow, static_cast<uint16_t>(address));
    Gf1Write8(Gf1DramAddressHigh, static_cast<uint8_t>((address >> 16) & 0x0F));
}

}  // namespace

void Gf1SetPorts(uint16_t base) {
    auto at = [base](uint16_t offset) { return static_cast<uint16_t>(base + offset); };
    Gf1Ports = {at(0x000), at(0x006), at(0x008), at(0x009), at(0x00B), at(0x100),
                at(0x102), at(0x103), at(0x104), at(0x105), at(0x107)};
}

void Gf1SelectVoice(uint8_t voice) {
    pc::OutPort(Gf1Ports.voice_select, voice);
}

void Gf1Write8(uint8_t reg, uint8_t value) {
    const bool were_enabled = HoldInterrupts();
    pc::OutPort(Gf1Ports.register_select, reg);
    pc::OutPort(Gf1Ports.data_high, value);
    ReleaseInterrupts(were_enabled);
}

void Gf1Write16(uint8_t reg, uint16_t value) {
    const bool were_enabled = HoldInterrupts();
    pc::OutPort(Gf1Ports.register_select, reg);
    pc::OutPortWord(Gf1Ports.data_low, value);
    ReleaseInterrupts(were_enabled);
}

uint8_t Gf1Read8(uint8_t reg) {
    const bool were_enabled = HoldInterrupts();
    pc::OutPort(Gf1Ports.register_select, reg);
    const uint8_t value = pc::InPort(Gf1Ports.data_high);
    ReleaseInterrupts(were_enabled);
    return value;
}

void Gf1WriteAddress(uint8_t high_register, uint16_t low, uint8_t high) {
    // The pair holds address bits 19..7 in the high word's bits 12..0, and bits 6..0 in the
    // low word's bits 15..9 above a zero fraction.
    Gf1Write16(high_register, static_cast<uint16_t>((low >> 7) | (high << 9)));
    Gf1Write16(static_cast<uint8_t>(high_register + 1), static_cast<uint16_t>(low << 9));
}

void Gf1Delay() {
    for (int i = 0; i < DelayReads; ++i)
        pc::InPort(DelayPort);
}

const IrqLatch* FindIrqLatch(uint8_t irq) {
    for (const IrqLatch& entry : IrqLatchTable) {
        if (entry.irq == irq) return &entry;
    }
    return nullptr;
}

void Gf1SetLatches(uint8_t irq) {
    const IrqLatch* entry = FindIrqLatch(irq);
    const uint8_t latch = entry ? entry->latch_code : 0;
    const uint8_t select_irq = MixLatchesEnabled | MixSelectIrqLatch;
    pc::DisableInterrupts();
    pc::OutPort(Gf1Ports.mix_control, MixLatchesEnabled);
    pc::OutPort(Gf1Ports.irq_dma_control, DmaLatchCode | DmaLatchFirstWrite);
    pc::OutPort(Gf1Ports.mix_control, select_irq);
    pc::OutPort(Gf1Ports.irq_dma_control, latch);
    pc::OutPort(Gf1Ports.mix_control, MixLatchesEnabled);
    pc::OutPort(Gf1Ports.irq_dma_control, DmaLatchCode);
    pc::OutPort(Gf1Ports.mix_control, select_irq);
    pc::OutPort(Gf1Ports.irq_dma_control, latch);
    Gf1SelectVoice(0);
    pc::OutPort(Gf1Ports.mix_control, MixLatchesEnabled | MixLineInOff);
    Gf1SelectVoice(0);
    pc::EnableInterrupts();
}

void Gf1Reset(uint8_t irq) {
    Gf1SetLatches(irq);

    pc::DisableInterrupts();
    Gf1Write8(Gf1ResetRegister, ResetHold);
    Gf1Delay();
    Gf1Delay();
    Gf1Write8(Gf1ResetRegister, ResetRun);
    Gf1Delay();
    Gf1Delay();

    pc::OutPort(Gf1Ports.midi_control, MidiReset);
    Gf1Delay();
    pc::OutPort(Gf1Ports.midi_control, 0);

    Gf1Write8(Gf1DramDmaControl, 0);
    Gf1Write8(Gf1TimerControl, 0);
    Gf1Write8(Gf1SamplingControl, 0);
    Gf1Write8(Gf1ActiveVoices, static_cast<uint8_t>((ActiveVoiceCount - 1) | 0xC0));

    // Reading the status port and these three registers clears whatever the card still
    // had pending from before.
    pc::InPort(Gf1Ports.irq_status);
    Gf1Read8(Gf1DramDmaControl);
    Gf1Read8(Gf1SamplingControl);
    Gf1Read8(Gf1IrqSource);

    for (int voice = 0; voice < CardVoices; ++voice) {
        Gf1SelectVoice(static_cast<uint8_t>(voice));
        Gf1Write16(Gf1CurrentVolume, 0);
        Gf1Write8(Gf1VoiceControl, Gf1VoiceStopped);
        Gf1Write8(Gf1VolumeRampControl, RampStopped);
    }

    // Stopping the voices can itself leave an interrupt pending.
    Gf1Read8(Gf1DramDmaControl);
    Gf1Read8(Gf1SamplingControl);
    Gf1Read8(Gf1IrqSource);

    Gf1Write8(Gf1ResetRegister, ResetRunDacIrq);
    pc::EnableInterrupts();

    // Playback is mono: these are the only pan writes the player makes.
    for (int voice = 0; voice < PlayerVoices; ++voice) {
        pc::DisableInterrupts();
        Gf1Delay();
        Gf1SelectVoice(static_cast<uint8_t>(voice));
        Gf1Write8(Gf1PanPosition, PanCentre);
        pc::EnableInterrupts();
    }
}

void Gf1WriteDram(uint8_t high, uint16_t low, const uint8_t* source, uint32_t count) {
    pc::DisableInterrupts();
    Gf1Write8(Gf1DramAddressHigh, high);
    pc::OutPort(Gf1Ports.register_select, Gf1DramAddressLow);
    for (uint32_t i = 0; i < count; ++i) {
        pc::OutPortWord(Gf1Ports.data_low, low);
        // The module's samples are unsigned; the card plays signed bytes.
        pc::OutPort(Gf1Ports.dram_data, static_cast<uint8_t>(source[i] ^ 0x80));
        if (++low == 0) {
            // The address low word covers one 64 KB bank; the next bank is a new high part.
            ++high;
            Gf1Write8(Gf1DramAddressHigh, high);
            pc::OutPort(Gf1Ports.register_select, Gf1DramAddressLow);
        }
    }
    pc::EnableInterrupts();
}

uint8_t Gf1PeekDram(uint32_t address) {
    pc::DisableInterrupts();
    SetDramAddress(address);
    const uint8_t value = pc::InPort(Gf1Ports.dram_data);
    pc::EnableInterrupts();
    return value;
}

void Gf1PokeDram(uint32_t address, uint8_t value) {
    pc::DisableInterrupts();
    SetDramAddress(address);
    pc::OutPort(Gf1Ports.dram_data, value);
    pc::EnableInterrupts();
}

}  // namespace intro
