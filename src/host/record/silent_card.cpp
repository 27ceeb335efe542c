// Sample k of the silence sounds at k / 48000 s after power-on, as a card's output would.
#include "host/record/silent_card.h"

#include <algorithm>

namespace host {
namespace {

// A tenth of a second a block, like the few milliseconds a card hands out at a time but
// fewer calls.
constexpr uint64_t kBlockFrames = SilentCard::kRate / 10;

}  // namespace

void SilentCard::PlayUntil(pc::Time until, const std::function<void(const AudioBlock&)>& out) {
    const uint64_t target = pc::TicksAt(until, kRate);
    zeros_.resize(2 * kBlockFrames, 0);
    while (played_ < target) {
        const uint64_t frames = std::min(target - played_, kBlockFrames);
        out({zeros_.data(), static_cast<size_t>(frames), kRate * 1000,
             pc::TimeOfTick(played_, kRate)});
        played_ += frames;
    }
}

}  // namespace host
