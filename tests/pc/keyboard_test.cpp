// The BIOS keyboard buffer and the keys a US keyboard gives for typed characters: scan code
// in the high byte, ASCII in the low, as INT 16h hands them out.
#include "pc/keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(Keyboard, TypedCharactersGetTheirKeysScanCodes) {
    const struct {
        char c;
        uint16_t key;
    } cases[] = {
        {'1', 0x0231},  {'0', 0x0B30},  {'=', 0x0D3D},  // the top row from 02h
        {'q', 0x1071},  {']', 0x1B5D},                  // from 10h
        {'a', 0x1E61},  {'`', 0x2960},                  // from 1Eh
        {'\\', 0x2B5C}, {'/', 0x352F},                  // from 2Bh, backslash first
        {'A', 0x1E41},  {'!', 0x0221},  {'|', 0x2B7C},  // shifted: the same keys
        {'y', 0x1579},  {'n', 0x316E},                  // the answers of a Y/n question
        {'\r', 0x1C0D}, {'\n', 0x1C0D},                 // a pipe's LF is Enter too
        {' ', 0x3920},  {'\b', 0x0E08}, {27, 0x011B},   // space, Backspace, Esc
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::KeyForAscii(c.c), c.key) << "character " << static_cast<int>(c.c);
}

TEST(Keyboard, KeysComeOutInTheOrderTheyWentIn) {
    pc::Keyboard keyboard;
    EXPECT_FALSE(keyboard.Available());
    EXPECT_EQ(keyboard.Pop(), 0);  // an empty buffer gives no key
    keyboard.Type("y2");
    keyboard.Push(0x4800);  // cursor up: no ASCII
    EXPECT_EQ(keyboard.Pop(), 0x1579);
    EXPECT_EQ(keyboard.Pop(), 0x0332);
    EXPECT_EQ(keyboard.Pop(), 0x4800);
    EXPECT_FALSE(keyboard.Available());
    keyboard.Type("n");
    keyboard.Clear();
    EXPECT_FALSE(keyboard.Available());
}

}  // namespace
