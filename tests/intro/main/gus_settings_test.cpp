// The start-up dialogue: what each answer sets and what the console shows.
#include "intro/main/gus_settings.h"

#include "support/machine_test.h"

namespace {

using namespace intro;
using testing_support::MachineTest;

TEST_F(MachineTest, GusQuestionsTakeOneKeyEachAsTheyCome) {
    struct Case {
        const char* keys;
        bool present;
        uint16_t port, irq;
        const char* echo;  // what follows the last prompt
    } cases[] = {
        {"n", false, 0, 0, "Gus? (Y/n) N\r\n"},
        {"N", false, 0, 0, "Gus? (Y/n) N\r\n"},
        {"\r25", true, 0x220, 5, "5"},    // Enter means a card is there
        {"ya7", true, 0x510, 7, "7"},     // a letter gives a port outside 2x0h
        {"y619", true, 0x260, 11, "19"},  // '1' then anything but 1, 2, 5 is 11
        {"y612", true, 0x260, 12, "12"},
        {"y115", true, 0x210, 15, "15"},
        {"y64", true, 0x260, 0, "4"},  // no such IRQ: stays 0
        {"y\x82"
         "5",
         true, 0x720, 5, "5"},         // a code past 7Fh is the byte it is: 200h + 52h * 16
        {"y 5", true, 0x100, 5, "5"},  // below '0' the 16-bit sum wraps down: 200h - 100h
    };
    for (const Case& c : cases) {
        GusPresent = false;
        GusPort = 0;
        GusIrq = 0;
        console_out.clear();
        Type(c.keys);
        AskGusSettings();
        EXPECT_EQ(GusPresent, c.present) << c.keys;
        EXPECT_EQ(GusPort, c.port) << c.keys;
        EXPECT_EQ(GusIrq, c.irq) << c.keys;
        const std::string echo = c.echo;
        EXPECT_EQ(console_out.substr(console_out.size() - echo.size()), echo) << c.keys;
        EXPECT_FALSE(machine.keyboard().Available()) << c.keys;
    }
}

TEST_F(MachineTest, GusQuestionsShowTheirPrompts) {
    Type("Y2");
    machine.keyboard().Push(pc::KeyForAscii('3'));
    AskGusSettings();
    EXPECT_EQ(console_out, "Gus? (Y/n) Y\r\nAdr? (2?0h) 2\r\nIrq? (2,3,5,7,11,12,15) 3");
}

}  // namespace
