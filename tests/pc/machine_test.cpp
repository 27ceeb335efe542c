// The machine's bus. Its polling read, InUntil, must be read for read the loop of single
// reads it stands for: each case runs one program twice on fresh machines, polling by single
// reads and by InUntil, and compares all the program and its handlers saw, with the times.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/platform.h"
#include "pc/vga.h"

namespace {

constexpr uint16_t kStatus = 0x3DA;
constexpr uint8_t kRetrace = 0x08;
constexpr uint8_t kDisplayOff = 0x01;
constexpr uint16_t kGusBase = 0x220;
// A test device: a latch that reads back the last byte written to it.
constexpr uint16_t kLatchPort = 0x300;

using Poll = uint8_t (*)(uint16_t port, uint8_t mask, uint8_t want);

uint8_t PollByReads(uint16_t port, uint8_t mask, uint8_t want) {
    for (;;) {
        const uint8_t value = pc::InPort(port);
        if ((value & mask) == want) return value;
    }
}

// What the running program polls with, for the handlers too.
Poll poll = PollByReads;
std::vector<std::string> seen;
int timer_ticks = 0;
uint8_t latch = 0;
int latch_reads = 0;

void Note(const std::string& what) {
    seen.push_back(what + " at " + std::to_string(pc::Machine::Current().Now()));
}

void WaitRetraceStart() {
    Note("status " + std::to_string(poll(kStatus, kRetrace, 0)));
    Note("status " + std::to_string(poll(kStatus, kRetrace, kRetrace)));
}

void WaitRetraceEnd() {
    Note("status " + std::to_string(poll(kStatus, kRetrace, kRetrace)));
    Note("status " + std::to_string(poll(kStatus, kRetrace, 0)));
}

void ProgramPit(uint16_t count) {
    pc::OutPort(0x43, 0x36);
    pc::OutPort(0x40, static_cast<uint8_t>(count));
    pc::OutPort(0x40, static_cast<uint8_t>(count >> 8));
}

void TimerHandler() {
    Note("timer");
    ++timer_ticks;
    pc::OutPort(0x20, 0x20);
}

// As the frame timer's handler does: interrupts back on, then waits on the retrace itself.
void RetraceWaitingTimerHandler() {
    Note("timer in");
    pc::EnableInterrupts();
    pc::OutPort(0x20, 0x20);
    WaitRetraceStart();
    Note("timer out");
}

// Opens the latch the main loop is polling at its fifth tick.
void LatchOpeningTimerHandler() {
    TimerHandler();
    if (timer_ticks == 5) pc::OutPort(kLatchPort, 0x80);
}

void GusWrite(uint8_t reg, uint8_t value) {
    pc::OutPort(kGusBase + 0x103, reg);
    pc::OutPort(kGusBase + 0x105, value);
}

// The card's timer 1 on IRQ 11, acknowledged and restarted as the music player does it.
void GusHandler() {
    Note("card");
    pc::OutPort(0x20, 0x20);
    pc::OutPort(0xA0, 0x20);
    if (pc::InPort(kGusBase + 0x006) & 0x04) {
        GusWrite(0x45, 0x00);
        GusWrite(0x45, 0x04);
    }
}

void StartGusTimer(uint8_t count) {
    GusWrite(0x4C, 0);
    GusWrite(0x4C, 7);  // out of reset, DAC and interrupts on
    for (int dma : {0x81, 0x01}) {
        pc::OutPort(kGusBase, 0x08);
        pc::OutPort(kGusBase + 0x0B, static_cast<uint8_t>(dma));
        pc::OutPort(kGusBase, 0x48);
        pc::OutPort(kGusBase + 0x0B, 5);  // IRQ 11
    }
    pc::OutPort(kGusBase + 0x102, 0);
    pc::OutPort(kGusBase, 0x09);
    pc::SetInterruptVector(0x73, GusHandler);
    GusWrite(0x46, count);
    GusWrite(0x45, 0x04);
    pc::OutPort(kGusBase + 0x08, 0x04);
    pc::OutPort(kGusBase + 0x09, 0x01);
}

struct Case {
    const char* name;
    bool card;
    std::function<void()> program;
};

struct Outcome {
    std::vector<std::string> seen;
    pc::Time end;
    int latch_reads;
};

Outcome RunCase(const Case& c, Poll with) {
    pc::MachineConfig config;
    config.gus_card = c.card;
    config.gus_port = kGusBase;
    pc::MachineHooks hooks;
    hooks.audio = [](const int16_t*, size_t frames, uint32_t rate, pc::Time time) {
        Note("sound " + std::to_string(frames) + " at " + std::to_string(rate) + " from " +
             std::to_string(time));
    };
    pc::Machine machine(config, std::move(hooks));
    machine.Bind();
    pc::PortHandler latch_device;
    latch_device.read = [](void*, uint16_t) {
        ++latch_reads;
        return latch;
    };
    latch_device.write = [](void*, uint16_t, uint8_t value) { latch = value; };
    // Nothing but a write changes it, and a write is an access of its own.
    latch_device.steady_until = [](void*, uint16_t, uint8_t) { return pc::kNever; };
    machine.MapPorts(kLatchPort, 1, latch_device);

    poll = with;
    seen.clear();
    timer_ticks = 0;
    latch = 0;
    latch_reads = 0;
    pc::DisableInterrupts();
    pc::OutPort(0x21, 0xFF);  // every line masked until the case opens its own
    pc::OutPort(0xA1, 0xFF);
    pc::EnableInterrupts();
    c.program();
    return {seen, machine.Now(), latch_reads};
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"retrace waits from each part of the frame", false,
         [] {
             // Start points before, at and just after the retrace's edges, and mid-frame.
             const pc::Time retrace =
                 pc::TimeOfTick(pc::kRetraceFirstLine * pc::kDotsPerLine, pc::kDotClockHz);
             const pc::Time frame = pc::TimeOfTick(pc::kDotsPerFrame, pc::kDotClockHz);
             for (pc::Time at : {retrace - 1500, retrace - 1, retrace, retrace + 999,
                                 frame + retrace + 40 * 800 - 500, 3 * frame + 123'457}) {
                 pc::Machine::Current().WaitUntil(at);
                 WaitRetraceEnd();
                 WaitRetraceStart();
             }
         }},
        {"reads that start right on an edge of the retrace bit", false,
         [] {
             // A read at the very dot the retrace begins or ends sees the new bit.
             uint64_t f = 0;
             for (pc::Time before : {1000, 3000, 999, 1001}) {
                 for (const bool starts : {true, false}) {
                     const uint64_t dot = pc::kRetraceFirstLine * pc::kDotsPerLine +
                                          (starts ? 0 : 2 * pc::kDotsPerLine);
                     ++f;
                     pc::Machine::Current().WaitUntil(
                         pc::TimeOfTick(f * pc::kDotsPerFrame + dot, pc::kDotClockHz) - before);
                     const uint8_t want = starts ? kRetrace : 0;
                     Note("status " + std::to_string(poll(kStatus, kRetrace, want)));
                 }
             }
         }},
        {"reads that end right on a timer event", false,
         [] {
             pc::SetInterruptVector(0x08, TimerHandler);
             ProgramPit(1193);  // about 1 ms
             pc::OutPort(0x21, 0xFE);
             for (pc::Time before : {1000, 3000, 1001, 999, 2000}) {
                 pc::Machine& m = pc::Machine::Current();
                 m.WaitUntil(m.QuietUntil() - before);
                 WaitRetraceEnd();
             }
         }},
        {"the display-enable bit, alone and with the retrace bit", false,
         [] {
             for (int line = 0; line < 30; ++line) {
                 Note("status " + std::to_string(poll(kStatus, kDisplayOff, kDisplayOff)));
                 Note("status " + std::to_string(poll(kStatus, kDisplayOff, 0)));
             }
             Note("status " + std::to_string(poll(kStatus, kRetrace | kDisplayOff, 0x09)));
             Note("status " + std::to_string(poll(kStatus, kRetrace | kDisplayOff, 0x01)));
         }},
        {"a fast timer interrupting the waits", false,
         [] {
             pc::SetInterruptVector(0x08, TimerHandler);
             ProgramPit(60);  // about 50 us
             pc::OutPort(0x21, 0xFE);
             for (int i = 0; i < 3; ++i)
                 WaitRetraceEnd();
         }},
        {"a timer handler that waits on the retrace itself", false,
         [] {
             pc::SetInterruptVector(0x08, RetraceWaitingTimerHandler);
             ProgramPit(16'000);  // a little under a frame
             pc::OutPort(0x21, 0xFE);
             for (int i = 0; i < 5; ++i)
                 WaitRetraceEnd();
         }},
        {"the sound card's timer and a fast timer together", true,
         [] {
             StartGusTimer(254);  // every 160 us
             pc::SetInterruptVector(0x08, TimerHandler);
             ProgramPit(97);
             pc::OutPort(0x21, 0xFA);  // the timer and the cascade
             pc::OutPort(0xA1, 0xF7);  // IRQ 11
             for (int i = 0; i < 4; ++i)
                 WaitRetraceEnd();
         }},
        {"interrupts held off while polling, taken at the STI", true,
         [] {
             StartGusTimer(254);
             pc::SetInterruptVector(0x08, TimerHandler);
             ProgramPit(97);
             pc::OutPort(0x21, 0xFA);
             pc::OutPort(0xA1, 0xF7);
             pc::DisableInterrupts();
             WaitRetraceStart();
             WaitRetraceStart();
             pc::EnableInterrupts();
             Note("interrupts on");
             WaitRetraceEnd();
         }},
        {"a handler that changes what the loop waits for", false,
         [] {
             pc::SetInterruptVector(0x08, LatchOpeningTimerHandler);
             ProgramPit(1000);  // about 838 us
             pc::OutPort(0x21, 0xFE);
             Note("latch " + std::to_string(poll(kLatchPort, 0x80, 0x80)));
         }},
    };
    return cases;
}

TEST(MachineInUntilTest, IsReadForReadTheLoopOfSingleReads) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Outcome by_reads = RunCase(c, PollByReads);
        const Outcome at_once = RunCase(c, pc::InPortUntil);
        ASSERT_FALSE(by_reads.seen.empty());
        EXPECT_EQ(at_once.end, by_reads.end);
        ASSERT_EQ(at_once.seen.size(), by_reads.seen.size());
        for (size_t i = 0; i < by_reads.seen.size(); ++i)
            ASSERT_EQ(at_once.seen[i], by_reads.seen[i]) << "entry " << i;
    }
}

TEST(MachineInUntilTest, PassesOverTheReadsThatCannotSeeAChange) {
    const Case& latch_case = Cases().back();
    const Outcome by_reads = RunCase(latch_case, PollByReads);
    const Outcome at_once = RunCase(latch_case, pc::InPortUntil);
    // Five timer periods of reads, about 4200; the device is asked once around each tick.
    EXPECT_GT(by_reads.latch_reads, 4000);
    EXPECT_LT(at_once.latch_reads, 20);
}

TEST(MachineInUntilTest, AReadThatAlreadyMatchesIsOneAccess) {
    pc::MachineConfig config;
    config.gus_card = false;
    pc::Machine machine(config);
    machine.Bind();
    machine.WaitUntil(pc::TimeOfTick(pc::kRetraceFirstLine * pc::kDotsPerLine + 10,
                                     pc::kDotClockHz));  // in the retrace
    const pc::Time before = machine.Now();
    EXPECT_EQ(pc::InPortUntil(kStatus, kRetrace, kRetrace), 0x09);
    EXPECT_EQ(machine.Now(), before + machine.Config().profile.port_access);
}

// The bus keeps each distinct handler once: many ports may share one, and a device that
// asks for more distinct handlers than the bus keeps is told so, the others still answering.
TEST(MachineBusTest, KeepsEachDistinctHandlerOnceAndRefusesTooMany) {
    pc::MachineConfig config;
    config.gus_card = false;
    pc::Machine machine(config);
    std::array<uint8_t, 300> values{};
    auto handler_for = [&values](size_t i) {
        values[i] = static_cast<uint8_t>(i * 7 + 1);
        pc::PortHandler h;
        h.context = &values[i];
        h.read = [](void* context, uint16_t) { return *static_cast<uint8_t*>(context); };
        return h;
    };
    size_t mapped = 0;
    try {
        for (; mapped < values.size(); ++mapped)
            machine.MapPorts(static_cast<uint16_t>(0x1000 + mapped), 1, handler_for(mapped));
    } catch (const std::logic_error&) {
    }
    EXPECT_GT(mapped, 200u);
    EXPECT_LT(mapped, 256u);
    // A handler the bus already keeps can still go on any number of ports.
    machine.MapPorts(0x2000, 0x1000, handler_for(0));
    for (size_t i = 0; i < mapped; ++i)
        ASSERT_EQ(machine.In(static_cast<uint16_t>(0x1000 + i)), values[i]) << i;
    EXPECT_EQ(machine.In(0x2FFF), values[0]);
    EXPECT_EQ(machine.In(static_cast<uint16_t>(0x1000 + mapped)), 0xFF);  // refused: no device
}

}  // namespace
