// The two-divide 16.16 quotient against the one wide divide it stands for.
#include "intro/main/fixed_point.h"

#include <gtest/gtest.h>

namespace intro {
namespace {

TEST(FixedPointTest, QuotientIsTheTruncatedWideDivide) {
    struct Case {
        uint32_t n, d;
    };
    const Case cases[] = {
        {64, 2},         // a wall twice the texture's height: half a texel a row
        {64, 178},       // a wall as tall as the view
        {1, 3},          // a fraction that does not end
        {65535, 1},      // the largest whole part
        {65535, 65535},  // the remainder's shift at its widest
        {12345, 65535},
    };
    for (const Case& c : cases) {
        const uint64_t wide = (uint64_t{c.n} << 16) / c.d;
        EXPECT_EQ(Quotient16_16(c.n, c.d), wide) << c.n << " / " << c.d;
    }
}

}  // namespace
}  // namespace intro
