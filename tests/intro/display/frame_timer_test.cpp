// The frame timer on the modelled PC: calibration, arming, the clock it keeps, and WaitFrame.
#include "intro/display/frame_timer.h"

#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

using namespace intro;
using testing_support::MachineTest;

class FrameTimerTest : public MachineTest {
  protected:
    explicit FrameTimerTest(const pc::MachineConfig& config = testing_support::NoCardConfig())
        : MachineTest(config) {
        ResetFrameTimer();
    }
    void Arm() {
        InstallFrameTimer();
        WaitFrame();
        StartFrameTimer();
        FrameCallback = CountFrame;
    }
    pc::Time Seconds(double s) const { return static_cast<pc::Time>(s * 1e9); }
};

// A bus so fast that polling sees each edge within nanoseconds: the measurement is then
// the frame itself, 17,024.3 PIT clocks at 70.086 Hz.
class FastBusFrameTimerTest : public FrameTimerTest {
  protected:
    static pc::MachineConfig FastBus() {
        pc::MachineConfig config = testing_support::NoCardConfig();
        config.profile.port_access = 5;
        return config;
    }
    FastBusFrameTimerTest() : FrameTimerTest(FastBus()) {}
};

TEST_F(FastBusFrameTimerTest, ReloadIsNinetySevenAndAHalfPercentOfTheMeasuredFrame) {
    InstallFrameTimer();
    MeasureFramePeriod();
    // P = 17024; 17024 * 63897 / 65536 = 16598.
    EXPECT_EQ(TimerReload, 16598);
}

TEST_F(FrameTimerTest, OnAnIsaBusTheThreePortWritesOfTheLoadComeOffTheMeasurement) {
    InstallFrameTimer();
    MeasureFramePeriod();
    // The count starts 3 us after the retrace was seen and is latched 1 us after the next:
    // about 2.4 clocks less, P = 17021 or 17022.
    EXPECT_GE(TimerReload, 16595);
    EXPECT_LE(TimerReload, 16596);
}

TEST_F(FrameTimerTest, FirstWaitFrameReturnsAtOnceAndChangesNothing) {
    InstallFrameTimer();
    const pc::Time before = machine.Now();
    WaitFrame();
    EXPECT_EQ(machine.Now(), before);
    EXPECT_EQ(FrameCount, 0);
}

TEST_F(FrameTimerTest, ArmedTimerCountsOneFramePerRetraceAndKeepsTheTimeOfDay) {
    Arm();
    const uint32_t ticks = pc::BiosTimeOfDay();
    const uint64_t frames = machine.vga().FramesHandedOut();
    const pc::Time start = machine.Now();
    int waited = 0;
    while (machine.Now() - start < Seconds(60)) {
        WaitFrame();
        ++waited;
    }
    EXPECT_NEAR(waited, static_cast<double>(machine.vga().FramesHandedOut() - frames), 1.0);
    // 60 s at 18.2065 Hz, within 0.1 %.
    EXPECT_NEAR(pc::BiosTimeOfDay() - ticks, 60 * 18.2065, 60 * 18.2065 * 0.001);
}

TEST_F(FrameTimerTest, SlowLoopLetsFrameCountGrowAndWaitFrameThenReturnsAtOnce) {
    Arm();
    WaitFrame();
    pc::BiosWait(100'000);  // a 100 ms step: seven frames go by
    EXPECT_EQ(FrameCount, 7);
    const pc::Time before = machine.Now();
    for (int i = 0; i < 7; ++i)
        WaitFrame();
    EXPECT_EQ(machine.Now(), before);
    EXPECT_EQ(FrameCount, 0);
}

TEST_F(FrameTimerTest, WaitNextFrameDropsTheFramesCountedAndWaitsForANewOne) {
    Arm();
    WaitFrame();
    pc::BiosWait(100'000);
    ASSERT_EQ(FrameCount, 7);
    const uint64_t frames = machine.vga().FramesHandedOut();
    WaitNextFrame();
    EXPECT_EQ(FrameCount, 1);
    EXPECT_LE(machine.vga().FramesHandedOut() - frames, 1u);
}

int after_calls = 0;

TEST_F(FrameTimerTest, IdleHandlerStillCallsAfterFrameCallbackAndTheBiosClock) {
    InstallFrameTimer();
    after_calls = 0;
    AfterFrameCallback = [] { ++after_calls; };
    const uint32_t ticks = pc::BiosTimeOfDay();
    pc::BiosWait(1'000'000);
    EXPECT_EQ(after_calls, 18);
    EXPECT_EQ(pc::BiosTimeOfDay() - ticks, 18u);
}

TEST_F(FrameTimerTest, RemovingTwicePutsBackTheVectorAndTheStandardRate) {
    const pc::InterruptHandler bios = pc::GetInterruptVector(0x08);
    Arm();
    EXPECT_NE(pc::GetInterruptVector(0x08), bios);
    RemoveFrameTimer();
    RemoveFrameTimer();
    EXPECT_EQ(pc::GetInterruptVector(0x08), bios);
    EXPECT_FALSE(TimerActive);
    EXPECT_EQ(machine.pit().Reload(), 0xFFFFu);
}

}  // namespace
