// Text echoed to the terminal: controls and bytes that are not UTF-8 escaped, the rest as it is.
#include "host/console/printable.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Printable, ControlsAndBrokenUtf8AreEscapedAndTheRestKept) {
    const struct {
        std::string_view text;
        std::string_view shown;
    } cases[] = {
        {"plain /tmp/show.wav", "plain /tmp/show.wav"},
        {"a\rb\nc\td\x1b[2J\x7f", "a\\rb\\nc\\td\\x1B[2J\\x7F"},
        // Well-formed UTF-8 of 2, 3 and 4 bytes: accents, the euro sign, an emoji.
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        // A C1 control in its UTF-8 form (CSI), which some terminals obey.
        {"1\xc2\x9b"
         "2J",
         "1\\xC2\\x9B2J"},
        {"\xc2\xa0", "\xc2\xa0"},  // the first character past the C1 controls
        // Not UTF-8: stray bytes, an overlong '/', a surrogate, past U+10FFFF, cut short.
        {"\xff\xfe", "\\xFF\\xFE"},
        {"\xc0\xaf", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"caf\xc3", "caf\\xC3"},
        {"\xe2\x82x", "\\xE2\\x82x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
}

// The show's console text on the host's terminal: the teletype's controls do as on the PC, the
// others are shown as a terminal echoes them, so that none starts a sequence it would obey.
TEST(Printable, TheConsolesControlsAreShownButTheTeletypesOwn) {
    const struct {
        std::string_view text;
        std::string_view shown;
    } cases[] = {
        {"Gus? (Y/n) Y\r\n", "Gus? (Y/n) Y\r\n"},
        {"\a\b\t", "\a\b\t"},
        {"\x1b[2J\x1b]0;owned\x07", "^[[2J^[]0;owned\x07"},  // an ESC typed and echoed
        {std::string_view("\0\x01\x1f\x7f", 4), "^@^A^_^?"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // the PC's bytes above 7Fh are the PC's characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownControls(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace host
