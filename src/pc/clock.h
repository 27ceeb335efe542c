// Virtual time: nanoseconds since power-on, as an exact integer. Each device turns it into its
// own clock ticks from the absolute value, so no rounding error ever adds up.
#pragma once

#include <cstdint>
#include <limits>

namespace pc {

using Time = uint64_t;
constexpr Time kNever = std::numeric_limits<Time>::max();
constexpr Time kNanosecondsPerSecond = 1'000'000'000;

__extension__ typedef unsigned __int128 WideTime;

// Whole ticks of a clock of `hz_num / hz_den` Hz that have passed at `t`.
constexpr uint64_t TicksAt(Time t, uint64_t hz_num, uint64_t hz_den = 1) {
    return static_cast<uint64_t>(static_cast<WideTime>(t) * hz_num /
                                 (static_cast<WideTime>(kNanosecondsPerSecond) * hz_den));
}

// The first time at which `ticks` ticks of that clock have passed.
constexpr Time TimeOfTick(uint64_t ticks, uint64_t hz_num, uint64_t hz_den = 1) {
    const WideTime num = static_cast<WideTime>(ticks) * kNanosecondsPerSecond * hz_den;
    return static_cast<Time>((num + hz_num - 1) / hz_num);
}

}  // namespace pc
