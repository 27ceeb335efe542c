// The GF1 synthesiser of the Gravis UltraSound, reached through its I/O ports: the port set,
// register access, the settling delay, the IRQ latches, the reset and the card's sample memory.
#pragma once

#include <cstdint>

namespace intro {

// The card's ports, all at fixed offsets from its base 2X0h.
struct Gf1PortSet {
    uint16_t mix_control;      // B+000h, written only: latch enable and latch select
    uint16_t irq_status;       // B+006h
    uint16_t timer_control;    // B+008h
    uint16_t timer_data;       // B+009h
    uint16_t irq_dma_control;  // B+00Bh: latch data
    uint16_t midi_control;     // B+100h
    uint16_t voice_select;     // B+102h
    uint16_t register_select;  // B+103h
    uint16_t data_low;         // B+104h: 16-bit register values, as one word
    uint16_t data_high;        // B+105h: 8-bit register values
    uint16_t dram_data;        // B+107h: the byte of card memory at the DRAM I/O address
};

extern Gf1PortSet Gf1Ports;
void Gf1SetPorts(uint16_t base);

// GF1 registers. Voice registers act on the voice in Voice select; 8Fh and 41h-4Ch are global.
constexpr uint8_t Gf1VoiceControl = 0x00;
constexpr uint8_t Gf1FrequencyControl = 0x01;
constexpr uint8_t Gf1LoopStartHigh = 0x02;
constexpr uint8_t Gf1LoopStartLow = 0x03;
constexpr uint8_t Gf1EndHigh = 0x04;
constexpr uint8_t Gf1EndLow = 0x05;
constexpr uint8_t Gf1CurrentVolume = 0x09;
constexpr uint8_t Gf1CurrentHigh = 0x0A;
constexpr uint8_t Gf1CurrentLow = 0x0B;
constexpr uint8_t Gf1PanPosition = 0x0C;
constexpr uint8_t Gf1VolumeRampControl = 0x0D;
constexpr uint8_t Gf1ActiveVoices = 0x0E;
constexpr uint8_t Gf1DramDmaControl = 0x41;
constexpr uint8_t Gf1DramAddressLow = 0x43;
constexpr uint8_t Gf1DramAddressHigh = 0x44;
constexpr uint8_t Gf1TimerControl = 0x45;
constexpr uint8_t Gf1Timer1Count = 0x46;
constexpr uint8_t Gf1SamplingControl = 0x49;
constexpr uint8_t Gf1ResetRegister = 0x4C;
constexpr uint8_t Gf1IrqSource = 0x8F;

// Voice control values.
constexpr uint8_t Gf1VoiceStopped = 3;  // stopped and stop: the card's own reset state
constexpr uint8_t Gf1VoiceStop = 2;
constexpr uint8_t Gf1VoiceRunOnce = 0;
constexpr uint8_t Gf1VoiceRunLooped = 8;

// One card voice per pattern channel: voices 0 to 5.
constexpr int PlayerVoices = 6;

// Timer 1 interrupt enable in 45h, and its pending bit in the IRQ status port.
constexpr uint8_t Gf1Timer1Irq = 0x04;

// Every access is a select and then the data, with interrupts held off between the two, so
// that nothing falls between them.
void Gf1SelectVoice(uint8_t voice);
void Gf1Write8(uint8_t reg, uint8_t value);
void Gf1Write16(uint8_t reg, uint16_t value);
uint8_t Gf1Read8(uint8_t reg);

// A card address from its 16-bit low part L and 8-bit high part H into a register pair
// (`high_register`, then the low one after it): high := (L >> 7) | (H << 9), low := L << 9.
void Gf1WriteAddress(uint8_t high_register, uint16_t low, uint8_t high);

// Seven reads of port 300h: the time the GF1 needs between some writes.
void Gf1Delay();

// The IRQ numbers the player can program into the card, and where each one arrives.
struct IrqLatch {
    uint8_t irq;
    uint8_t latch_code;
    uint8_t vector;
};
extern const IrqLatch IrqLatchTable[7];
// The table's entry for `irq`, or nullptr for a line the card cannot drive.
const IrqLatch* FindIrqLatch(uint8_t irq);

// Routes the card's interrupt to `irq` (latch code 0, no line, when it has none) and its
// DMA to channel code 1, then enables the latches.
void Gf1SetLatches(uint8_t irq);
// Resets the synthesiser: all 32 voices stopped at volume 0, 16 active, timers off, the
// player's six voices panned to the centre.
void Gf1Reset(uint8_t irq);

// Card memory, one byte at a time through the DRAM I/O address. Addresses are H:L, 20 bits.
void Gf1WriteDram(uint8_t high, uint16_t low, const uint8_t* source, uint32_t count);
uint8_t Gf1PeekDram(uint32_t address);
void Gf1PokeDram(uint32_t address, uint8_t value);

}  // namespace intro
