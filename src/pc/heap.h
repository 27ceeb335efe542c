// Capped memory: the language runtime's heap for the show's working buffers (300,000 bytes, as
// the program's memory directive caps it) and DOS's blocks. Each block is a host allocation
// of its own, so a sanitizer sees overruns.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "pc/platform.h"

namespace pc {

constexpr uint32_t kHeapLimit = 300'000;

// Blocks under a cap, counted in whole units: the runtime's heap rounds to 8 bytes, DOS to
// 16-byte paragraphs.
class Heap {
  public:
    explicit Heap(uint32_t limit = kHeapLimit, uint32_t unit = 8) : limit_(limit), unit_(unit) {}
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    // A zero-filled block, or nullptr when the cap does not leave room for it.
    void* TryAllocate(uint32_t bytes);
    void Free(void* block);
    uint32_t Used() const { return used_; }
    uint32_t Left() const { return limit_ - used_; }

    HeapErrorHandler error_handler = nullptr;
    // Tests: the next request fails whatever its size.
    bool fail_next = false;

  private:
    uint32_t limit_;
    uint32_t unit_;
    std::unordered_map<void*, uint32_t> blocks_;
    uint32_t used_ = 0;
};

}  // namespace pc
