// The VGA as the show drives it: its ports and register indices, and the frame-buffer segment.
#pragma once

#include <cstdint>

namespace intro {

// The frame buffer's segment; the pc platform's video calls take offsets into it.
constexpr uint16_t ScreenSegment = 0xA000;

constexpr uint8_t Mode13h = 0x13;   // 320 x 200, 256 colours, chain-4
constexpr uint8_t TextMode = 0x03;  // 80 x 25 colour text

// In Mode 13h pixel (x, y) is byte y * 320 + x of the frame buffer.
constexpr uint16_t ScreenPitch = 320;
constexpr uint32_t ScreenBytes = 64000;

// Sequencer.
constexpr uint16_t SequencerIndex = 0x3C4;
constexpr uint16_t SequencerData = 0x3C5;
constexpr uint8_t SeqMapMask = 0x02;  // bit n enables plane n for CPU writes
constexpr uint8_t AllPlanes = 0x0F;
constexpr uint8_t SeqMemoryMode = 0x04;  // 06h: chain-4 and odd/even off (Mode X)

// CRT controller.
constexpr uint16_t CrtcIndex = 0x3D4;
constexpr uint16_t CrtcData = 0x3D5;
constexpr uint8_t CrtcStartAddressHigh = 0x0C;
constexpr uint8_t CrtcStartAddressLow = 0x0D;
constexpr uint8_t CrtcMaxScanLine = 0x09;
constexpr uint8_t CrtcUnderlineLocation = 0x14;
constexpr uint8_t CrtcModeControl = 0x17;

// DAC: an index write, then red, green, blue bytes; the index moves on after each blue.
constexpr uint16_t DacWriteIndex = 0x3C8;
constexpr uint16_t DacData = 0x3C9;

// Input Status 1: bit 3 is set while the vertical retrace lasts.
constexpr uint16_t InputStatus1 = 0x3DA;
constexpr uint8_t VerticalRetrace = 0x08;

}  // namespace intro
