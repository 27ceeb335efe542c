// What the show sees of the PC: port I/O, the interrupt flag and vector table, the A000h
// frame-buffer window, and the BIOS and DOS services it calls. The only pc header the show
// includes; every call acts on the machine that the host has bound to the running thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pc {

// --- Processor ---------------------------------------------------------------------------

// An interrupt handler, as a far procedure in the vector table.
using InterruptHandler = void (*)();

// IN and OUT. A word OUT writes the low byte to `port` and the high byte to `port + 1`, as
// the ISA bus splits it, unless the device there takes words whole.
uint8_t InPort(uint16_t port);
uint16_t InPortWord(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
void OutPortWord(uint16_t port, uint16_t value);
// The polling loop `do value = IN(port); while ((value & mask) != want)` as one call, giving
// the last value read: the same reads, each taking its access time, with every interrupt
// delivered after the read where the loop would take it. A device that can tell how long its
// answer stays lets the bus pass over the reads that could not see a change.
uint8_t InPortUntil(uint16_t port, uint8_t mask, uint8_t want);

void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI: a due interrupt is delivered right here
bool InterruptsEnabled();
// HLT: sleeps until an interrupt has been delivered. A loop that waits on a variable set by
// a handler calls this in its body; without it no virtual time would pass.
void Halt();

// The interrupt vector table, read and written directly.
InterruptHandler GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, InterruptHandler handler);
// PUSHF; CALL FAR: runs a saved handler as if its interrupt had come, interrupts disabled.
void CallAsInterrupt(InterruptHandler handler);

// --- Frame buffer, segment A000h ---------------------------------------------------------
// Offsets wrap at 64 KB like a real segment. What an access reaches depends on the VGA's
// memory mode and Map Mask, exactly as on the adapter.

uint8_t ReadVideo8(uint16_t offset);
uint16_t ReadVideo16(uint16_t offset);
uint32_t ReadVideo32(uint16_t offset);
void WriteVideo8(uint16_t offset, uint8_t value);
void WriteVideo16(uint16_t offset, uint16_t value);
void WriteVideo32(uint16_t offset, uint32_t value);
// REP STOSB / REP MOVSB into and out of the window; `count` bytes, offsets wrapping.
void FillVideo(uint16_t offset, uint8_t value, uint32_t count);
void WriteVideoBlock(uint16_t offset, const uint8_t* source, uint32_t count);
void ReadVideoBlock(uint16_t offset, uint8_t* destination, uint32_t count);

// Mode X fills a stretch of a row in pieces, each under its own Map Mask. One call does what
// these do one by one: OUT 3C4h, 02h (the sequencer's index at the Map Mask); then for each
// piece OUT 3C5h with its mask, `bytes` byte stores of `value` from its offset on, and `words`
// word stores after them. Each access takes its time and lets due interrupts in after it, as
// the single calls would; only when nothing can fall due among them are they done at once.
struct MapMaskPiece {
    uint8_t map_mask = 0;
    uint16_t offset = 0;
    uint8_t bytes = 0;
    uint16_t words = 0;
};
void FillVideoPieces(uint8_t value, std::span<const MapMaskPiece> pieces);

// --- BIOS ----------------------------------------------------------------------------------

void BiosSetVideoMode(uint8_t mode);   // INT 10h AH=00h: 13h or 03h
uint16_t BiosReadKey();                // INT 16h AH=00h: waits; scan code << 8 | ASCII
bool BiosKeyAvailable();               // INT 16h AH=01h
uint32_t BiosTimeOfDay();              // INT 1Ah AH=00h: ticks since midnight, 18.2065 a second
void BiosWait(uint32_t microseconds);  // INT 15h AH=86h; interrupts go on meanwhile

// --- DOS -----------------------------------------------------------------------------------

constexpr uint16_t StandardOutput = 1;
constexpr uint16_t StandardError = 2;

void DosWriteDollarString(const char* text);                  // INT 21h AH=09h, ends at '$'
void DosWrite(uint16_t handle, std::string_view text);        // INT 21h AH=40h
uint8_t DosReadKeyNoEcho();                                   // INT 21h AH=08h; 0 then scan code
bool DosKeyAvailable();                                       // INT 21h AH=0Bh
void DosSetCtrlBreakCheck(bool on);                           // INT 21h AX=3301h
InterruptHandler DosGetVector(uint8_t vector);                // INT 21h AH=35h
void DosSetVector(uint8_t vector, InterruptHandler handler);  // INT 21h AH=25h
// INT 21h AH=48h: a block of `paragraphs` * 16 bytes of conventional memory, or nullptr when
// DOS has none that large. Zero-filled.
uint8_t* DosAllocate(uint16_t paragraphs);
void DosFree(uint8_t* block);             // INT 21h AH=49h
[[noreturn]] void DosExit(uint8_t code);  // INT 21h AH=4Ch

// --- The language runtime's heap -----------------------------------------------------------
// Capped at 300,000 bytes. A request that cannot be met calls the heap-error handler, which
// must not return (it ends the program); so HeapAllocate never gives nullptr.

using HeapErrorHandler = void (*)(uint32_t bytes);
void SetHeapErrorHandler(HeapErrorHandler handler);
void* HeapAllocate(uint32_t bytes);  // zero-filled
void HeapFree(void* block);

// --- Instrumentation -----------------------------------------------------------------------
// Tells the host where an effect of the show begins and ends; changes nothing in the machine.

void MarkEffectBegin(std::string_view name);
void MarkEffectEnd(std::string_view name);
// Tells the host where the music is, at each tick of the player; changes nothing either.
void MarkSongPosition(uint16_t order, uint8_t pattern, uint8_t row, uint16_t tick);
// What only the show knows of its own work, for the frame's counters; none changes anything.
// A note started on a channel (the module's note byte, instrument, volume 0-64, effect
// command and its info); the level the palette is being faded at; a retrace at which the page
// flipper found no finished page and the screen showed the same page again.
void MarkNoteStart(uint8_t channel, uint8_t note, uint8_t instrument, uint8_t volume,
                   uint8_t command, uint8_t info);
void MarkFadeLevel(uint8_t level);
void MarkPageSlip();

}  // namespace pc
