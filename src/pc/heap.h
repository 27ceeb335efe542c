// The language runtime's heap: the show's working buffers, capped as the program's memory
// directive caps it. Each block is a separate host allocation, so a sanitizer sees overruns.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "pc/platform.h"

namespace pc {

constexpr uint32_t kHeapLimit = 300'000;

class Heap {
  public:
    ~Heap();
    // A zero-filled block, or nullptr when the cap does not leave room for it.
    void* TryAllocate(uint32_t bytes);
    void Free(void* block);
    uint32_t Used() const { return used_; }
    // Blocks are kept in 8-byte units, as the runtime's heap manager rounds them.
    static uint32_t Rounded(uint32_t bytes) { return (bytes + 7) & ~7u; }

    HeapErrorHandler error_handler = nullptr;
    // Tests: the next request fails whatever its size.
    bool fail_next = false;

  private:
    std::unordered_map<void*, uint32_t> blocks_;
    uint32_t used_ = 0;
};

}  // namespace pc
