// The whole show on a fresh machine: its running order, and the state it leaves behind,
// both at its end and when it ends early for lack of memory.
#include "intro/main/show.h"

#include "intro/main/entry.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

using testing_support::MachineTest;

class ShowTest : public MachineTest {
  protected:
    using MachineTest::MachineTest;
    std::vector<std::string> Begun() const {
        std::vector<std::string> names;
        for (const EffectMark& mark : effects) {
            if (mark.begin) names.push_back(mark.name);
        }
        return names;
    }
    // The show leaves the PC as it found it: BIOS timer, standard rate, text mode.
    void ExpectMachinePutBack(pc::InterruptHandler bios_timer) {
        EXPECT_EQ(pc::GetInterruptVector(0x08), bios_timer);
        EXPECT_EQ(machine.pit().Reload(), 0xFFFFu);
        EXPECT_TRUE(machine.vga().TextMode());
    }
};

TEST_F(ShowTest, RunsTheEffectsInOrderAndEndsInTextMode) {
    const pc::InterruptHandler bios_timer = pc::GetInterruptVector(0x08);
    Type("n");
    EXPECT_EQ(intro::RunIntro(), 0);
    EXPECT_EQ(Begun(),
              (std::vector<std::string>{"maze-walk", "logo-reveal", "picture-show", "rotozoom",
                                        "landscape", "spinning-object", "closing-screens"}));
    for (size_t i = 1; i < effects.size(); ++i) {
        EXPECT_LE(effects[i - 1].frame, effects[i].frame);  // one after another
    }
    EXPECT_EQ(console_out.substr(0, 14), "Gus? (Y/n) N\r\n");
    ExpectMachinePutBack(bios_timer);
}

class ShowWithCardTest : public ShowTest {
  protected:
    ShowWithCardTest() : ShowTest(testing_support::CardAt220Config()) {}
};

TEST_F(ShowWithCardTest, PutsTheCardsInterruptAndMasksBackAtTheEnd) {
    const pc::InterruptHandler bios_timer = pc::GetInterruptVector(0x08);
    const pc::InterruptHandler irq5 = pc::GetInterruptVector(0x0D);
    const uint8_t masks[2] = {machine.In(0x21), machine.In(0xA1)};
    Type("y25");
    EXPECT_EQ(intro::RunIntro(), 0);
    EXPECT_EQ(pc::GetInterruptVector(0x0D), irq5);
    EXPECT_EQ(machine.In(0x21), masks[0]);
    EXPECT_EQ(machine.In(0xA1), masks[1]);
    ExpectMachinePutBack(bios_timer);
}

TEST_F(ShowTest, LackOfMemoryEndsTheShowCleanly) {
    const pc::InterruptHandler bios_timer = pc::GetInterruptVector(0x08);
    Type("n");
    machine.heap().fail_next = true;  // the maze tables' first buffer
    try {
        intro::RunIntro();
        FAIL() << "the show went on without its memory";
    } catch (const pc::ProgramExit& exit) {
        EXPECT_NE(exit.code, 0);
    }
    EXPECT_NE(console_err.find("Not enough memory"), std::string::npos) << console_err;
    ExpectMachinePutBack(bios_timer);
}

}  // namespace
