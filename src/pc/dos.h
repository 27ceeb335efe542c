// DOS services of INT 21h that the show calls: console text and keys, vectors, memory blocks
// and the end of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "pc/heap.h"
#include "pc/machine.h"

namespace pc {

// Conventional memory left for DOS blocks once the program and its heap are loaded.
constexpr uint32_t kDosMemoryFree = 200 * 1024;

class Dos {
  public:
    explicit Dos(Machine& machine);

    void Write(uint16_t handle, std::string_view text);
    uint8_t ReadKeyNoEcho();
    bool KeyAvailable();
    void SetCtrlBreakCheck(bool on) { ctrl_break_check_ = on; }
    bool CtrlBreakCheck() const { return ctrl_break_check_; }
    uint8_t* Allocate(uint16_t paragraphs);
    void Free(uint8_t* block);

    // Conventional memory for blocks; tests can make its next request fail.
    Heap& Memory() { return memory_; }

  private:
    Machine& machine_;
    bool ctrl_break_check_ = true;
    uint8_t pending_scan_ = 0;  // second code of an extended key
    Heap memory_{kDosMemoryFree, 16};
};

}  // namespace pc
