// Which frames an output records (--frames): a closed range of frame numbers, each counted
// from power-on as the VGA numbers them.
#pragma once

#include <cstdint>

namespace host {

struct FrameRange {
    uint64_t first = 0;
    uint64_t last = UINT64_MAX;
    bool Contains(uint64_t frame) const { return frame >= first && frame <= last; }
    bool operator==(const FrameRange&) const = default;
};

}  // namespace host
