// DOS console, memory and process services.
#include "pc/dos.h"

#include <utility>

#include "pc/bios.h"

namespace pc {

Dos::Dos(Machine& machine) : machine_(machine) {}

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
    return static_cast<uint8_t*>(memory_.TryAllocate(static_cast<uint32_t>(paragraphs) * 16));
}

void Dos::Free(uint8_t* block) {
    memory_.Free(block);
}

}  // namespace pc
