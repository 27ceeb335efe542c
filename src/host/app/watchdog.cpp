// The machine thread's CPU clock through pthread_getcpuclockid.
#include "host/app/watchdog.h"

#include <pthread.h>
#include <time.h>

namespace host {

bool Watchdog::Hung(pc::Time virtual_now, bool standing_on_purpose) {
    const std::chrono::nanoseconds used = cpu_time_();
    if (!watching_ || virtual_now != watched_time_ || standing_on_purpose) {
        watching_ = true;
        watched_time_ = virtual_now;
        watched_since_ = used;
        return false;
    }
    return used - watched_since_ >= kLimit;
}

Watchdog::CpuClock Watchdog::CpuTimeOf(std::thread& thread) {
    clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0) {
        // Without the thread's clock, the process's: still blind to time spent stopped.
        clock = CLOCK_PROCESS_CPUTIME_ID;
    }
    return [clock] {
        struct timespec now = {};
        clock_gettime(clock, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
}

}  // namespace host
