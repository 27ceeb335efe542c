// DOS console, memory and process services.
#include "pc/dos.h"

#include <cstdlib>
#include <utility>

#include "pc/bios.h"

namespace pc {

Dos::Dos(Machine& machine) : machine_(machine) {}

Dos::~Dos() {
    for (auto& [block, size] : blocks_)
        std::free(block);
}

void Dos::Write(uint16_t handle, std::string_view text) {
    // Both standard handles are the console: the text goes to the screen, and the host
    // mirrors each to its own stream.
    for (const char c : text)
        machine_.bios().Teletype(c);
    auto& hook =
        handle == StandardError ? machine_.Hooks().console_err : machine_.Hooks().console_out;
    if (hook) hook(text);
}

uint8_t Dos::ReadKeyNoEcho() {
    if (pending_scan_) return std::exchange(pending_scan_, 0);
    const uint16_t key = machine_.bios().ReadKey();
    const uint8_t ascii = static_cast<uint8_t>(key);
    if (ascii == 0) pending_scan_ = static_cast<uint8_t>(key >> 8);
    return ascii;
}

bool Dos::KeyAvailable() {
    return pending_scan_ != 0 || machine_.bios().KeyAvailable();
}

uint8_t* Dos::Allocate(uint16_t paragraphs) {
    const uint32_t size = static_cast<uint32_t>(paragraphs) * 16;
    if (std::exchange(fail_next_allocation, false) || size > kDosMemoryFree - used_) return nullptr;
    auto* block = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (!block) return nullptr;
    blocks_[block] = size;
    used_ += size;
    return block;
}

void Dos::Free(uint8_t* block) {
    const auto it = blocks_.find(block);
    if (it == blocks_.end()) return;
    used_ -= it->second;
    std::free(block);
    blocks_.erase(it);
}

}  // namespace pc
