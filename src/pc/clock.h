// Virtual time: nanoseconds since power-on, as an exact integer. Each device turns it into its
// own clock ticks from the absolute value, so no rounding error ever adds up.
#pragma once

#include <cstdint>
#include <limits>
#include <numeric>

namespace pc {

using Time = uint64_t;
constexpr Time kNever = std::numeric_limits<Time>::max();
constexpr Time kNanosecondsPerSecond = 1'000'000'000;

__extension__ typedef unsigned __int128 WideTime;

// Whole ticks of a clock of `hz_num / hz_den` Hz that have passed at `t`.
constexpr uint64_t TicksAt(Time t, uint64_t hz_num, uint64_t hz_den = 1) {
    // The rate over the nanosecond in lower terms gives the same quotient, and for the hours
    // of a show the product then fits 64 bits, where no wide division is needed.
    const uint64_t g = std::gcd(hz_num, kNanosecondsPerSecond);
    const uint64_t num = hz_num / g;
    const uint64_t den = kNanosecondsPerSecond / g * hz_den;
    if (t <= std::numeric_limits<uint64_t>::max() / num) return t * num / den;
    return static_cast<uint64_t>(static_cast<WideTime>(t) * num / den);
}

// The first time at which `ticks` ticks of that clock have passed.
constexpr Time TimeOfTick(uint64_t ticks, uint64_t hz_num, uint64_t hz_den = 1) {
    const uint64_t g = std::gcd(hz_num, kNanosecondsPerSecond);
    const uint64_t num = hz_num / g;
    const uint64_t per_tick = kNanosecondsPerSecond / g * hz_den;
    if (ticks <= (std::numeric_limits<uint64_t>::max() - num) / per_tick) {
        return (ticks * per_tick + num - 1) / num;
    }
    return static_cast<Time>((static_cast<WideTime>(ticks) * per_tick + num - 1) / num);
}

}  // namespace pc
