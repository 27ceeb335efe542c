// The handlers only note the signal; the host's main loop, which looks every few
// milliseconds, does the stopping outside the signal context.
#include "host/console/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "host/console/exit_codes.h"
#include "host/console/terminal.h"

namespace host {
namespace {

std::atomic<int> pending_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

void OnStopSignal(int signal) {
    int none = 0;
    if (!pending_signal.compare_exchange_strong(none, signal)) {
        // Asked twice: the run did not stop in time, so do not wait for it any more.
        Terminal::RestoreSettings();
        _exit(kExitSignalBase + signal);
    }
}

}  // namespace

void InstallStopSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Ctrl-\ (SIGQUIT) and a closed terminal (SIGHUP) would otherwise end the process at
    // once, leaving the terminal without echo and the recordings unfinished.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&stops, signal);
    }
    // A program may be started with them blocked (the mask is inherited through exec): one
    // that came before, and any later, is answered all the same.
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    // A closed pipe on stdout (intro --hash | head) must not kill the run before its files
    // are finished; the writes just fail.
    std::signal(SIGPIPE, SIG_IGN);
}

int PendingStopSignal() {
    return pending_signal.load();
}

}  // namespace host
