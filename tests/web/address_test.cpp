// The page's address read as the command line reads its options: each value in the words the
// command line uses, an unknown name with the one it most likely meant, ?verify alone, and
// nothing that a key or a name cannot be.
#include "web/address.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

TEST(Address, ReadsWhatTheCommandLineReads) {
    const Address a = ParseAddress("keys=y25%5Cr&seed=86400000&from=Rotozoom");
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.keys, "y25\r");  // \r, escaped in the address as %5Cr, is Enter as in --keys
    // 1573040 ticks a day: the seed wraps at midnight, as the BIOS count does.
    EXPECT_EQ(a.seed, 86400000u % 1573040u);
    EXPECT_EQ(a.from, "rotozoom");
    EXPECT_FALSE(a.verify);
    // '+' is a space and a repeated parameter is the last one's, as on the command line.
    EXPECT_EQ(ParseAddress("from=picture+show&from=landscape").from, "landscape");
    EXPECT_EQ(ParseAddress("keys=y2%0D").keys, "y2\r");
    EXPECT_EQ(ParseAddress("").error, "");
    EXPECT_EQ(ParseAddress("&&seed=1&").seed, 1u);
    EXPECT_TRUE(ParseAddress("verify").verify);
}

TEST(Address, SaysWhatIsWrongInTheCommandLinesWords) {
    const std::string effects =
        "maze-walk, logo-reveal, picture-show, rotozoom, landscape, spinning-object, "
        "closing-screens";
    const struct {
        const char* query;
        std::string error;
    } cases[] = {
        // No value: nothing to quote, as --seed= says.
        {"seed=", "?seed needs a whole number"},
        {"seed", "?seed needs a whole number"},
        {"seed=abc", "?seed needs a whole number, not abc"},
        {"seed=-1", "?seed needs a whole number, not -1"},
        {"from=bogus", "?from needs one of " + effects + ", not bogus"},
        {"from=", "?from needs one of " + effects},
        // A slip of a known name is named with it; a name far from all, with the list.
        {"key=y25", "unknown parameter ?key: did you mean ?keys?"},
        {"Seed=1", "unknown parameter ?Seed: did you mean ?seed?"},
        {"verfy", "unknown parameter ?verfy: did you mean ?verify?"},
        {"volume=50",
         "unknown parameter ?volume: the page takes ?keys, ?seed, ?from, ?frame, ?study and "
         "?verify"},
        {"frame=x", "?frame needs a frame number, not x"},
        {"frame=", "?frame needs a frame number"},
        {"stduy", "unknown parameter ?stduy: did you mean ?study?"},
        {"study=yes", "?study takes no value"},
        {"study&verify", "?verify takes no other parameter, not ?study"},
        // The first mistake, in the order of the address.
        {"seed=x&key=1", "?seed needs a whole number, not x"},
        {"verify=no", "?verify takes no value"},
        {"verify=", "?verify takes no value"},
        {"verify&from=bogus", "?from needs one of " + effects + ", not bogus"},
        {"verify&seed=1", "?verify takes no other parameter, not ?seed"},
        {"keys=n&verify", "?verify takes no other parameter, not ?keys"},
        // A NUL would cut the value short in the show; a character beyond ASCII is no key.
        {"from=rotozoom%00x", "?from cannot hold a NUL (%00)"},
        {"keys=y%0025", "?keys cannot hold a NUL (%00)"},
        {"keys=%C3%A9", "?keys takes ASCII characters only, not \xC3\xA9"},
        {"k%C3%A9ys=1", "?k\xC3\xA9ys takes ASCII characters only, not k\xC3\xA9ys"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseAddress(c.query).error, c.error) << c.query;
    }
}

}  // namespace
}  // namespace web
