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

// A clock of `hz_num / hz_den` Hz against virtual time. The rate over the nanosecond is kept in
// lowest terms, worked out once: for the hours of a show the products then fit 64 bits, where
// no wide division is needed, and no call pays for a gcd.
class TickClock {
  public:
    constexpr explicit TickClock(uint64_t hz_num, uint64_t hz_den = 1)
        : num_(hz_num / std::gcd(hz_num, kNanosecondsPerSecond)),
          den_(kNanosecondsPerSecond / std::gcd(hz_num, kNanosecondsPerSecond) * hz_den) {}

    // Whole ticks that have passed at `t`.
    constexpr uint64_t TicksAt(Time t) const {
        if (t <= std::numeric_limits<uint64_t>::max() / num_) return t * num_ / den_;
        return static_cast<uint64_t>(static_cast<WideTime>(t) * num_ / den_);
    }

    // The first time at which `ticks` ticks have passed.
    constexpr Time TimeOfTick(uint64_t ticks) const {
        if (ticks <= (std::numeric_limits<uint64_t>::max() - num_) / den_) {
            return (ticks * den_ + num_ - 1) / num_;
        }
        return static_cast<Time>((static_cast<WideTime>(ticks) * den_ + num_ - 1) / num_);
    }

  private:
    uint64_t num_;  // ticks = t * num_ / den_
    uint64_t den_;
};

// The same for a clock used once.
constexpr uint64_t TicksAt(Time t, uint64_t hz_num, uint64_t hz_den = 1) {
    return TickClock(hz_num, hz_den).TicksAt(t);
}
constexpr Time TimeOfTick(uint64_t ticks, uint64_t hz_num, uint64_t hz_den = 1) {
    return TickClock(hz_num, hz_den).TimeOfTick(ticks);
}

}  // namespace pc
