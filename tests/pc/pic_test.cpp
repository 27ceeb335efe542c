// The 8259 pair: priority, masks, EOI and nesting, as handlers see them.
#include "pc/pic.h"

#include <string>

#include "support/machine_test.h"

namespace {

using testing_support::MachineTest;

std::string order;
pc::Machine* active = nullptr;

// A handler that notes its line, and optionally lets higher levels in before its EOI.
template <int Irq, bool Nest>
void Note() {
    order += std::to_string(Irq) + "(";
    if (Nest) {
        active->SetInterruptFlag(true);
        // A second line raised while this one is in service.
        active->pic().RaiseLine(Irq == 3 ? 0 : 3);
        active->pic().RaiseLine(4);
        active->Spend(1000);
    }
    order += ")";
    if (Irq >= 8) active->Out(0xA0, 0x20);
    active->Out(0x20, 0x20);
}

class PicTest : public MachineTest {
  protected:
    PicTest() {
        order.clear();
        active = &machine;
        machine.SetVector(0x08, Note<0, false>);
        machine.SetVector(0x0B, Note<3, false>);
        machine.SetVector(0x0C, Note<4, false>);
        machine.SetVector(0x73, Note<11, false>);
        machine.SetInterruptFlag(false);
    }
    void Raise(std::initializer_list<int> lines) {
        for (int irq : lines)
            machine.pic().RaiseLine(irq);
    }
};

TEST_F(PicTest, DeliversByFixedPriorityWithTheSlaveBetweenOneAndThree) {
    machine.Out(0x21, 0x01);  // mask the PIT
    Raise({4, 11, 3});
    machine.SetInterruptFlag(true);
    EXPECT_EQ(order, "11()3()4()");
}

TEST_F(PicTest, MaskedLineWaitsUntilUnmasked) {
    machine.Out(0x21, 0x09);  // PIT and IRQ 3 masked
    Raise({3});
    machine.SetInterruptFlag(true);
    machine.Spend(1000);
    EXPECT_EQ(order, "");
    machine.Out(0x21, 0x01);
    EXPECT_EQ(order, "3()");
}

TEST_F(PicTest, NestingLetsOnlyHigherLevelsInBeforeTheEoi) {
    machine.Out(0x21, 0x00);
    machine.SetVector(0x0B, Note<3, true>);
    Raise({3});
    machine.SetInterruptFlag(true);
    // 0 nests inside 3; 4 waits for 3's EOI.
    EXPECT_EQ(order.substr(0, 8), "3(0())4(");
}

TEST_F(PicTest, NonSpecificEoiClearsTheHighestInServiceBitOnly) {
    pc::Pic& pic = machine.pic();
    pic.RaiseLine(5);
    pic.Acknowledge(5);
    pic.RaiseLine(1);
    pic.Acknowledge(1);
    EXPECT_EQ(pic.InService(0), 0x22);
    machine.Out(0x20, 0x20);
    EXPECT_EQ(pic.InService(0), 0x20);
    machine.Out(0x20, 0x20);
    machine.Out(0x20, 0x20);  // nothing in service: nothing happens
    EXPECT_EQ(pic.InService(0), 0x00);
}

TEST_F(PicTest, TheCascadeInputCarriesOnlyTheSlavesRequests) {
    pc::Pic& pic = machine.pic();
    pic.RaiseLine(2);
    EXPECT_EQ(pic.PendingIrq(), -1);
    pic.RaiseLine(11);
    EXPECT_EQ(pic.PendingIrq(), 11);
}

TEST_F(PicTest, UnmappedPortsReadFF) {
    EXPECT_EQ(machine.In(0x2F0), 0xFF);
    EXPECT_EQ(machine.InWord(0x123), 0xFFFF);
}

}  // namespace
