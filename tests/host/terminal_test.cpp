// Bytes from the terminal as the BIOS keys the show reads: what a terminal or a pipe sends
// for Enter and Backspace becomes the PC's own key.
#include "host/terminal.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Terminal, BytesBecomeThePcsKeys) {
    const struct {
        uint8_t byte;
        uint16_t key;
    } cases[] = {
        {'y', 0x1579},   // a letter keeps its scan code
        {'\r', 0x1C0D},  // a terminal's Enter
        {'\n', 0x1C0D},  // a pipe's line end
        {0x7F, 0x0E08},  // a terminal's Backspace sends DEL
    };
    for (const auto& c : cases)
        EXPECT_EQ(Terminal::KeyForByte(c.byte), c.key) << "byte " << int{c.byte};
}

}  // namespace
}  // namespace host
