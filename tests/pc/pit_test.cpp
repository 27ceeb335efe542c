// PIT channel 0 as a program sees it through ports 40h and 43h.
#include "pc/pit.h"

#include "support/machine_test.h"

namespace {

using testing_support::MachineTest;

class PitTest : public MachineTest {
  protected:
    PitTest() { machine.SetInterruptFlag(false); }

    // Programs mode 3 with `count`; returns the PIT clock at which counting starts.
    uint64_t Program(uint16_t count) {
        machine.Out(0x43, 0x36);
        machine.Out(0x40, static_cast<uint8_t>(count));
        const uint64_t start = pc::TicksAt(machine.Now(), pc::kPitHz) + 1;
        machine.Out(0x40, static_cast<uint8_t>(count >> 8));
        return start;
    }
    // Latches at the current time; returns the PIT clock of the latch and the count read.
    std::pair<uint64_t, uint16_t> Latch() {
        const uint64_t clock = pc::TicksAt(machine.Now(), pc::kPitHz);
        machine.Out(0x43, 0x00);
        const uint8_t low = machine.In(0x40);
        const uint8_t high = machine.In(0x40);
        return {clock, static_cast<uint16_t>(low | high << 8)};
    }
};

// Mode 3 with an even count n: n, n-2, ..., 2 in each half period.
uint16_t Expected(uint32_t n, uint64_t elapsed) {
    const uint64_t phase = elapsed % n % (n / 2);
    return static_cast<uint16_t>(n - 2 * phase);
}

TEST_F(PitTest, LatchedReadsFollowModeThreeAcrossPeriods) {
    const uint64_t start = Program(1000);
    // Latch every 7 us over several periods (each period is about 838 us).
    for (int i = 0; i < 600; ++i) {
        machine.WaitUntil(machine.Now() + 7000);
        const auto [clock, count] = Latch();
        ASSERT_EQ(count, Expected(1000, clock - start)) << "at clock " << clock - start;
        ASSERT_EQ(count % 2, 0);
    }
}

TEST_F(PitTest, CountOf65536ReadsZeroFirstAndHoldsALatchUntilRead) {
    const uint64_t start = Program(0);
    machine.WaitUntil(pc::TimeOfTick(start, pc::kPitHz));
    EXPECT_EQ(Latch().second, 0x0000);  // 65536 reads as 0000h
    machine.WaitUntil(machine.Now() + 10'000'000);
    const auto [clock, count] = Latch();
    EXPECT_EQ(count, Expected(65536, clock - start));
    // A second latch command before both bytes are read is ignored.
    const uint64_t latched_clock = pc::TicksAt(machine.Now(), pc::kPitHz);
    machine.Out(0x43, 0x00);
    const uint8_t low = machine.In(0x40);
    machine.WaitUntil(machine.Now() + 1'000'000);
    machine.Out(0x43, 0x00);
    const uint8_t high = machine.In(0x40);
    EXPECT_EQ(static_cast<uint16_t>(low | high << 8), Expected(65536, latched_clock - start));
}

TEST_F(PitTest, InterruptComesOnePeriodAfterLoadThenEveryPeriod) {
    const uint64_t start = Program(16598);
    std::vector<uint64_t> edges;
    for (int i = 0; i < 4; ++i) {
        while (!(machine.pic().Requests(0) & 1))
            machine.WaitUntil(machine.Now() + 100);
        edges.push_back(pc::TicksAt(machine.Now(), pc::kPitHz) - start);
        machine.pic().Acknowledge(0);
        machine.Out(0x20, 0x20);
    }
    for (int i = 0; i < 4; ++i) {
        // Seen within the 100 ns polling step after the edge.
        EXPECT_EQ(edges[static_cast<size_t>(i)], 16598u * static_cast<uint64_t>(i + 1));
    }
}

}  // namespace
