// BIOS services: the time of day kept by the timer tick, keys, mode set and DOS memory.
#include "pc/bios.h"

#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

using testing_support::MachineTest;

TEST_F(MachineTest, TimeOfDayTicksAt18Point2Hz) {
    const uint32_t before = pc::BiosTimeOfDay();
    pc::BiosWait(100'000'000);  // 100 s
    // 1,193,182 / 65536 = 18.2065 a second.
    EXPECT_NEAR(pc::BiosTimeOfDay() - before, 1820.65, 1.0);
}

TEST_F(MachineTest, KeysComeWithScanCodesAndExtendedKeysAsTwoReads) {
    Type("a\r");
    // Scan code in the high byte, character in the low one: the zero character is read first, then
    // 48h.
    machine.keyboard().Push(0x4800);  // cursor up
    EXPECT_TRUE(pc::DosKeyAvailable());
    EXPECT_EQ(pc::DosReadKeyNoEcho(), 'a');
    EXPECT_EQ(pc::DosReadKeyNoEcho(), '\r');
    EXPECT_EQ(pc::DosReadKeyNoEcho(), 0);
    EXPECT_EQ(pc::DosReadKeyNoEcho(), 0x48);
    EXPECT_FALSE(pc::DosKeyAvailable());
    EXPECT_THROW(pc::DosReadKeyNoEcho(), pc::NoKeysLeft);
}

TEST_F(MachineTest, ConsoleTextGoesToTheTextBufferAndTheHost) {
    pc::DosWriteDollarString("Gus? $ignored");
    pc::DosWrite(pc::StandardError, "!");
    EXPECT_EQ(console_out, "Gus? ");
    EXPECT_EQ(console_err, "!");
    EXPECT_EQ(machine.vga().TextCell(0, 0) & 0xFF, 'G');
    // Five characters up to the `$`, plus the one sent to standard error: both streams advance the
    // same cursor.
    EXPECT_EQ(machine.vga().CursorColumn(), 6);
}

TEST_F(MachineTest, MemoryRequestsFailCleanly) {
    machine.dos().Memory().fail_next = true;
    EXPECT_EQ(pc::DosAllocate(4000), nullptr);
    // The failure was used up by one request. 4000 paragraphs of 16 bytes make 64,000, so 63999 is
    // the last byte.
    uint8_t* block = pc::DosAllocate(4000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[63999], 0);
    pc::DosFree(block);

    void* big = pc::HeapAllocate(200'000);
    EXPECT_NE(big, nullptr);
    EXPECT_THROW(pc::HeapAllocate(100'001), pc::MachineFault);  // no handler installed
    // Added to the 200,000 bytes held, this wraps in 32 bits to 199,999, so a limit check on such
    // a sum would pass it.
    EXPECT_THROW(pc::HeapAllocate(0xFFFFFFFF), pc::MachineFault);
    pc::HeapFree(big);
    EXPECT_NE(pc::HeapAllocate(100'000), nullptr);
}

TEST_F(MachineTest, HaltWithInterruptsOffIsAFault) {
    // With interrupts masked no timer or key could end the halt, so it must throw instead of
    // hanging.
    machine.SetInterruptFlag(false);
    EXPECT_THROW(pc::Halt(), pc::MachineFault);
}

}  // namespace
