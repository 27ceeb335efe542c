// FNV-1a digests of frames: cheap, stable across machines and compilers, and enough to tell
// any two different pictures apart in practice.
#include "host/shared/frame_hash.h"

#include <cstdio>

namespace host {

uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash) {
    constexpr uint64_t kFnvPrime = 0x100000001B3;
    for (const uint8_t b : bytes) {
        hash ^= b;
        hash *= kFnvPrime;
    }
    return hash;
}

uint64_t FrameDigest(const pc::Frame& frame) {
    uint64_t hash = kFnvOffsetBasis;
    if (frame.mode == pc::Frame::Mode::Graphics) {
        hash = Fnv1a(frame.pixels, hash);
    } else {
        // Cells little-endian, character then attribute, whatever the host's byte order.
        for (const uint16_t cell : frame.cells) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(cell), static_cast<uint8_t>(cell >> 8)};
            hash = Fnv1a(bytes, hash);
        }
        const uint8_t cursor[2] = {static_cast<uint8_t>(frame.cursor_column),
                                   static_cast<uint8_t>(frame.cursor_row)};
        hash = Fnv1a(cursor, hash);
    }
    return Fnv1a(frame.dac, hash);
}

std::string HashLine(const pc::Frame& frame) {
    return HashLine(frame.number, frame.mode, FrameDigest(frame));
}

std::string HashLine(uint64_t number, pc::Frame::Mode mode, uint64_t digest) {
    char line[64];
    std::snprintf(line, sizeof line, "%llu %s %016llx", static_cast<unsigned long long>(number),
                  mode == pc::Frame::Mode::Graphics ? "graphics" : "text",
                  static_cast<unsigned long long>(digest));
    return line;
}

}  // namespace host
