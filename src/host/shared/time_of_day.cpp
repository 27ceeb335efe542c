// The local time of day as BIOS ticks since midnight.
#include "host/shared/time_of_day.h"

#include <algorithm>
#include <ctime>

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/pit.h"

namespace host {

uint32_t RealTimeOfDay() {
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local = {};
    localtime_r(&now.tv_sec, &local);
    const uint64_t seconds = static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 +
                                                   std::min(local.tm_sec, 59));
    const pc::Time since_midnight =
        seconds * pc::kNanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
    // The BIOS tick is the PIT's input clock divided by 65536.
    return static_cast<uint32_t>(pc::TicksAt(since_midnight, pc::kPitHz, 65536) % pc::kTicksPerDay);
}

}  // namespace host
