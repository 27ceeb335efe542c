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
    const uint32_t size = (std::max(bytes, 1u) + unit_ - 1) / unit_ * unit_;
    if (std::exchange(fail_next, false) || size > limit_ - used_) return nullptr;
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
