// DOS services of INT 21h that the show calls: console text and keys, vectors, memory blocks
// and the end of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "pc/machine.h"

namespace pc {

// Conventional memory left for DOS blocks once the program and its heap are loaded.
constexpr uint32_t kDosMemoryFree = 200 * 1024;

class Dos {
  public:
    explicit Dos(Machine& machine);
    ~Dos();

    void Write(uint16_t handle, std::string_view text);
    uint8_t ReadKeyNoEcho();
    bool KeyAvailable();
    void SetCtrlBreakCheck(bool on) { ctrl_break_check_ = on; }
    bool CtrlBreakCheck() const { return ctrl_break_check_; }
    uint8_t* Allocate(uint16_t paragraphs);
    void Free(uint8_t* block);

    // Tests: the next allocation fails.
    bool fail_next_allocation = false;

  private:
    Machine& machine_;
    bool ctrl_break_check_ = true;
    uint8_t pending_scan_ = 0;  // second code of an extended key
    std::unordered_map<uint8_t*, uint32_t> blocks_;
    uint32_t used_ = 0;
};

}  // namespace pc
