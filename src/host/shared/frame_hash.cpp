// FNV-1a digests of frames: cheap, stable across machines and compilers, and enough to tell
// any two different pictures apart in practice.
#include "host/shared/frame_hash.h"

#include <array>
#include <cstdio>
#include <utility>

namespace host {
namespace {

constexpr uint64_t kFnvPrime = 0x100000001B3;

// Graphics frames hashed side by side: enough chains to cover the multiplier's latency.
constexpr size_t kLanes = 8;

// FNV-1a over `size` bytes at each of `bytes`, every lane continuing its own hash.
template <size_t N>
void Fnv1aLanes(const std::array<const uint8_t*, N>& bytes, size_t size,
                std::array<uint64_t, N>& hash) {
    std::array<uint64_t, N> h = hash;
    for (size_t i = 0; i < size; ++i) {
        for (size_t lane = 0; lane < N; ++lane)
            h[lane] = (h[lane] ^ bytes[lane][i]) * kFnvPrime;
    }
    hash = h;
}

// The digests of N graphics frames, frames[at[lane]] each.
template <size_t N>
void GraphicsDigests(std::span<const pc::Frame* const> frames, const std::array<size_t, kLanes>& at,
                     std::span<uint64_t> digests) {
    std::array<uint64_t, N> hash;
    hash.fill(kFnvOffsetBasis);
    std::array<const uint8_t*, N> pixels, dac;
    for (size_t lane = 0; lane < N; ++lane) {
        pixels[lane] = frames[at[lane]]->pixels.data();
        dac[lane] = frames[at[lane]]->dac.data();
    }
    Fnv1aLanes(pixels, sizeof(pc::Frame::pixels), hash);
    Fnv1aLanes(dac, sizeof(pc::Frame::dac), hash);
    for (size_t lane = 0; lane < N; ++lane)
        digests[at[lane]] = hash[lane];
}

}  // namespace

uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash) {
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

void FrameDigests(std::span<const pc::Frame* const> frames, std::span<uint64_t> digests) {
    std::array<size_t, kLanes> group{};
    size_t grouped = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i]->mode != pc::Frame::Mode::Graphics) {
            digests[i] = FrameDigest(*frames[i]);
            continue;
        }
        group[grouped++] = i;
        if (grouped == kLanes) {
            GraphicsDigests<kLanes>(frames, group, digests);
            grouped = 0;
        }
    }
    // The last few side by side too, as many as there are.
    [&]<size_t... N>(std::index_sequence<N...>) {
        ((grouped == N + 1 ? GraphicsDigests<N + 1>(frames, group, digests) : void()), ...);
    }
    (std::make_index_sequence<kLanes - 1>());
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
