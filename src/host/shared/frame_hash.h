// The digest of a frame for --hash: two runs show the same picture exactly when their lines
// are the same.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pc/frame.h"

namespace host {

// 64-bit FNV-1a over `bytes`, continuing from `hash`.
constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325;
uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash = kFnvOffsetBasis);

// Over what the screen shows: the pixel indices (or the text cells and the cursor) and the
// 256 DAC entries.
uint64_t FrameDigest(const pc::Frame& frame);

// The digests of several frames, each FrameDigest's, into `digests` (as many as `frames`).
// FNV-1a is one chain of multiplications, a byte each, and the latency of that chain bounds it:
// graphics frames hashed side by side, a few at a time, keep the multiplier busy with
// independent chains and take a fraction of the time.
void FrameDigests(std::span<const pc::Frame* const> frames, std::span<uint64_t> digests);

// "<frame number> <graphics|text> <16 hex digits>", without a line end; the second form
// with the frame's digest made before.
std::string HashLine(const pc::Frame& frame);
std::string HashLine(uint64_t number, pc::Frame::Mode mode, uint64_t digest);

}  // namespace host
