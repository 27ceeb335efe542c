// Conversions between virtual time and a device clock's ticks, checked against the plain
// wide-integer formula, on both sides of the point where the product no longer fits 64 bits.
#include "pc/clock.h"

#include <gtest/gtest.h>

namespace {

using Wide = pc::WideTime;

uint64_t ReferenceTicks(pc::Time t, uint64_t hz_num, uint64_t hz_den) {
    return static_cast<uint64_t>(Wide{t} * hz_num / (Wide{1'000'000'000} * hz_den));
}

pc::Time ReferenceTime(uint64_t ticks, uint64_t hz_num, uint64_t hz_den) {
    return static_cast<pc::Time>((Wide{ticks} * 1'000'000'000 * hz_den + hz_num - 1) / hz_num);
}

TEST(ClockTest, TicksAndTimesAgreeWithTheWideFormula) {
    struct Clock {
        uint64_t hz_num, hz_den;
    };
    const Clock clocks[] = {
        {25'175'000, 1},                      // VGA dot clock
        {1'193'182, 1},                       // PIT
        {617'400, 14},                        // GF1 output, 14 and 32 voices
        {617'400, 32},   {1'193'182, 65536},  // BIOS ticks
    };
    for (const Clock& c : clocks) {
        // Around the largest time whose product with the reduced rate still fits 64 bits.
        const uint64_t num = c.hz_num / std::gcd(c.hz_num, uint64_t{1'000'000'000});
        const pc::Time edge = UINT64_MAX / num;
        const pc::Time times[] = {0,        1,    999,      14'268'123,    137'100'000'000ull,
                                  edge - 1, edge, edge + 1, UINT64_MAX / 2};
        for (pc::Time t : times) {
            EXPECT_EQ(pc::TicksAt(t, c.hz_num, c.hz_den), ReferenceTicks(t, c.hz_num, c.hz_den))
                << c.hz_num << "/" << c.hz_den << " Hz at " << t;
            const uint64_t ticks = ReferenceTicks(t, c.hz_num, c.hz_den);
            EXPECT_EQ(pc::TimeOfTick(ticks, c.hz_num, c.hz_den),
                      ReferenceTime(ticks, c.hz_num, c.hz_den))
                << c.hz_num << "/" << c.hz_den << " Hz, tick " << ticks;
        }
    }
}

}  // namespace
