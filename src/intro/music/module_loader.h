// The built-in module in its S3M form: the player's copy of the header, the working copy of
// the module in DOS memory, the upload of the samples into card memory.
#pragma once

#include <cstdint>
#include <span>

namespace intro {

// Header fields and tables, as offsets from the module's first byte.
constexpr uint16_t OrdNumOffset = 0x20;
constexpr uint16_t InsNumOffset = 0x22;
constexpr uint16_t PatNumOffset = 0x24;
constexpr uint16_t InitialSpeedOffset = 0x31;
constexpr uint16_t InitialTempoOffset = 0x32;
constexpr uint16_t OrderListOffset = 0x60;

// Instrument header fields, as offsets from the header's first byte.
constexpr uint16_t InstrumentType = 0x00;
constexpr uint16_t InstrumentMemSeg = 0x0E;
constexpr uint16_t InstrumentLength = 0x10;
constexpr uint16_t InstrumentLoopBegin = 0x14;
constexpr uint16_t InstrumentLoopEnd = 0x18;
constexpr uint16_t InstrumentVolume = 0x1C;
constexpr uint16_t InstrumentFlags = 0x1F;
constexpr uint16_t InstrumentC2Spd = 0x20;
constexpr uint16_t InstrumentCardAddress = 0x2C;  // filled in by the upload
constexpr uint8_t SampleInstrument = 1;
constexpr uint8_t LoopFlag = 0x01;

constexpr uint16_t HeaderCopySize = 96;
constexpr uint16_t ModuleCopyParagraphs = 4000;
constexpr uint32_t ModuleCopySize = ModuleCopyParagraphs * 16;
// All of the built-in module but its sample data lies within this many bytes.
constexpr uint32_t ModuleCopyLength = 21248;
constexpr uint32_t UploadBufferSize = 4096;

extern uint8_t HeaderCopy[HeaderCopySize];
// The working copy, 64,000 bytes of DOS memory; null when DOS had none to give.
extern uint8_t* ModuleCopy;

// Copies the header and the module, uploads the samples, sets the initial tempo and speed.
void LoadModule(std::span<const uint8_t> module);
void UploadSamples(std::span<const uint8_t> module);
// Copies the first loop's first byte to the card byte just past its end, so that the card's
// interpolation across that loop's end reads the right neighbour.
void PatchFirstLoop();

// Little-endian reads from the working copy; bytes beyond the block read as 0.
uint8_t CopyByte(uint32_t offset);
uint16_t CopyWord(uint32_t offset);
uint32_t CopyDword(uint32_t offset);
uint16_t HeaderWord(uint16_t offset);
// Where the header of `instrument` (counted from 1) starts in the working copy.
uint32_t InstrumentHeader(uint8_t instrument);

}  // namespace intro
