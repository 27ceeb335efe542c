// Block accounting against a cap.
#include "pc/heap.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pc {

Heap::~Heap() {
    for (auto& [block, size] : blocks_)
        std::free(block);
}

void* Heap::TryAllocate(uint32_t bytes) {
    // Rounded in 64 bits: a request near 4 GB must not wrap round to a small block.
    const uint64_t size = (uint64_t{std::max(bytes, 1u)} + unit_ - 1) / unit_ * unit_;
    if (std::exchange(fail_next, false) || size > limit_ - used_) return nullptr;
    void* block = std::calloc(static_cast<size_t>(size), 1);
    if (!block) return nullptr;
    blocks_[block] = static_cast<uint32_t>(size);
    used_ += static_cast<uint32_t>(size);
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
