// The watchdog against a CPU clock the test moves: only work done while virtual time stands
// still counts, never time the process spent stopped.
#include "host/app/watchdog.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <thread>

namespace {

using host::Watchdog;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(Watchdog, OnlyWorkWhileVirtualTimeStandsStillTrips) {
    nanoseconds cpu{0};
    Watchdog watchdog([&] { return cpu; });
    const struct {
        nanoseconds work;  // CPU time the machine's thread used since the last look
        pc::Time virtual_now;
        bool on_purpose;
        bool hung;
    } steps[] = {
        {seconds(0), 100, false, false},
        {seconds(4), 100, false, false},  // 4 s of spinning: not yet
        {seconds(0), 100, false, false},  // stopped (SIGSTOP) for any wall time: no work
        {seconds(3), 200, false, false},  // time moved on: counting starts again
        {seconds(4), 200, false, false},
        {seconds(4), 200, true, false},  // a key wait or a pause stands still on purpose
        {seconds(4), 200, false, false},
        {milliseconds(1000), 200, false, true},  // 5 s of work since the pause: hung
    };
    int n = 0;
    for (const auto& step : steps) {
        cpu += step.work;
        EXPECT_EQ(watchdog.Hung(step.virtual_now, step.on_purpose), step.hung) << "step " << n;
        ++n;
    }
}

TEST(Watchdog, ReadsTheCpuTimeOfTheThreadItWatches) {
    std::atomic<bool> worked{false}, done{false};
    // Wakes a hundred times a second: on a busy machine the busy thread can take seconds to
    // get its 100 ms, and a thread waking more often would count up CPU time of its own.
    std::thread idle([&] {
        while (!done)
            std::this_thread::sleep_for(milliseconds(10));
    });
    // Works until its own clock says 100 ms, however long the host takes to give it that.
    std::thread busy([&] {
        for (;;) {
            struct timespec used = {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
            if (used.tv_sec > 0 || used.tv_nsec >= 100'000'000) break;
        }
        worked = true;
        while (!done)
            std::this_thread::sleep_for(milliseconds(1));
    });
    const Watchdog::CpuClock idle_cpu = Watchdog::CpuTimeOf(idle);
    const Watchdog::CpuClock busy_cpu = Watchdog::CpuTimeOf(busy);
    while (!worked)
        std::this_thread::sleep_for(milliseconds(1));
    const nanoseconds idle_used = idle_cpu(), busy_used = busy_cpu();
    done = true;
    idle.join();
    busy.join();
    EXPECT_GE(busy_used, milliseconds(100));
    EXPECT_LT(idle_used, milliseconds(50));
}

}  // namespace
