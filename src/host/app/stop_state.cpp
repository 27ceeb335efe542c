/*
 * One mutex guards the whole record, so a reader gets reason, signal, failure and time of the same
 * stop, as a copy to use unlocked.
 */
#include "host/app/stop_state.h"

namespace host {

bool StopState::Set(StopReason reason, int signal, const std::string& failure) {
    std::lock_guard lock(mutex_);
    if (stop_.reason != StopReason::None) return false;
    stop_ = {reason, signal, failure, Clock::now()};
    return true;
}

StopState::Stop StopState::Get() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

bool StopState::Stopped() const {
    std::lock_guard lock(mutex_);
    return stop_.reason != StopReason::None;
}

}  // namespace host
