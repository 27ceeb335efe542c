// Heap accounting against the cap.
#include "pc/heap.h"

#include <cstdlib>
#include <utility>

namespace pc {

Heap::~Heap() {
    for (auto& [block, size] : blocks_)
        std::free(block);
}

void* Heap::TryAllocate(uint32_t bytes) {
    const uint32_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (std::exchange(fail_next, false) || size > kHeapLimit - used_) return nullptr;
    void* block = std::calloc(size, 1);
    if (!block) return nullptr;
    blocks_[block] = size;
    used_ += size;
    return block;
}

void Heap::Free(void* block) {
    const auto it = blocks_.find(block);
    if (it == blocks_.end()) return;
    used_ -= it->second;
    std::free(block);
    blocks_.erase(it);
}

}  // namespace pc
