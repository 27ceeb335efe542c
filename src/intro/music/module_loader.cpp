// Reading the module: the header copy, the working copy in DOS memory and the sample upload,
// chunk by chunk through a small buffer, to consecutive card addresses.
#include "intro/music/module_loader.h"

#include <algorithm>
#include <cstring>

#include "intro/music/gf1.h"
#include "intro/music/sequencer.h"
#include "pc/platform.h"

namespace intro {

uint8_t HeaderCopy[HeaderCopySize];
uint8_t* ModuleCopy = nullptr;

namespace {

uint8_t UploadBuffer[UploadBufferSize];

// The one message the player gives, stored as DOS prints it.
constexpr char AllocationError[] = "Error in memory allocation!\r\n$";

void StoreDword(uint32_t offset, uint32_t value) {
    if (offset + 4 > ModuleCopySize) return;
    for (int i = 0; i < 4; ++i)
        ModuleCopy[offset + static_cast<uint32_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

uint8_t CopyByte(uint32_t offset) {
    return ModuleCopy != nullptr && offset < ModuleCopySize ? ModuleCopy[offset] : 0;
}

uint16_t CopyWord(uint32_t offset) {
    return static_cast<uint16_t>(CopyByte(offset) | CopyByte(offset + 1) << 8);
}

uint32_t CopyDword(uint32_t offset) {
    return CopyWord(offset) | static_cast<uint32_t>(CopyWord(offset + 2)) << 16;
}

uint16_t HeaderWord(uint16_t offset) {
    return static_cast<uint16_t>(HeaderCopy[offset] | HeaderCopy[offset + 1] << 8);
}

uint32_t InstrumentHeader(uint8_t instrument) {
    const uint32_t pointer = OrderListOffset + HeaderWord(OrdNumOffset) + 2u * (instrument - 1u);
    return 16u * CopyWord(pointer);
}

void LoadModule(std::span<const uint8_t> module) {
    std::memset(HeaderCopy, 0, sizeof HeaderCopy);
    std::memcpy(HeaderCopy, module.data(), std::min<size_t>(module.size(), HeaderCopySize));

    ModuleCopy = pc::DosAllocate(ModuleCopyParagraphs);
    if (ModuleCopy == nullptr) {
        pc::DosWriteDollarString(AllocationError);
    } else {
        std::memcpy(ModuleCopy, module.data(), std::min<size_t>(module.size(), ModuleCopyLength));
        UploadSamples(module);
    }

    TempoStep = InitialTempoStep;
    SetTempo(HeaderCopy[InitialTempoOffset]);
    Speed = HeaderCopy[InitialSpeedOffset];
}

void UploadSamples(std::span<const uint8_t> module) {
    uint32_t address = 0;
    const uint16_t instruments = HeaderWord(InsNumOffset);
    for (uint16_t i = 1; i <= instruments; ++i) {
        const uint32_t header = InstrumentHeader(static_cast<uint8_t>(i));
        if (CopyByte(header + InstrumentType) != SampleInstrument) continue;

        StoreDword(header + InstrumentCardAddress, address);
        uint32_t left = CopyWord(header + InstrumentLength);
        size_t source = 16u * CopyWord(header + InstrumentMemSeg);
        while (left != 0) {
            const uint32_t chunk = std::min(left, UploadBufferSize);
            // A sample that runs past the end of the module's bytes uploads silence there.
            std::memset(UploadBuffer, 0x80, chunk);
            if (source < module.size())
                std::memcpy(UploadBuffer, module.data() + source,
                            std::min<size_t>(chunk, module.size() - source));
            Gf1WriteDram(static_cast<uint8_t>(address >> 16), static_cast<uint16_t>(address),
                         UploadBuffer, chunk);
            address += chunk;
            source += chunk;
            left -= chunk;
        }
    }
}

void PatchFirstLoop() {
    // The first instrument is 24 bytes that loop from 4 to 24.
    Gf1PokeDram(24, Gf1PeekDram(4));
}

}  // namespace intro
