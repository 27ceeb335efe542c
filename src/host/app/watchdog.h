// Tells a show that spins on memory without a Halt, which can never go on, from one that
// waits: virtual time standing still while the machine's thread keeps the processor busy.
// Counted in that thread's own CPU time, so a process that is stopped (Ctrl-Z, SIGSTOP) or
// starved by a busy host is never taken for a hung one.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "pc/clock.h"

namespace host {

class Watchdog {
  public:
    using CpuClock = std::function<std::chrono::nanoseconds()>;
    static constexpr std::chrono::seconds kLimit{5};

    explicit Watchdog(CpuClock machine_cpu_time) : cpu_time_(std::move(machine_cpu_time)) {}

    // Called now and then with the machine's virtual time. `standing_on_purpose`: waiting for
    // a key or paused. True once virtual time has stood still for kLimit of the thread's work.
    bool Hung(pc::Time virtual_now, bool standing_on_purpose);

    // The CPU time the thread has used so far.
    static CpuClock CpuTimeOf(std::thread& thread);

  private:
    CpuClock cpu_time_;
    bool watching_ = false;
    pc::Time watched_time_ = 0;
    std::chrono::nanoseconds watched_since_{0};
};

}  // namespace host
