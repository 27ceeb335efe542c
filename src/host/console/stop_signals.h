// SIGINT, SIGTERM, SIGQUIT and SIGHUP as requests to stop: the run ends at the machine's
// next port access, with its files finished. A second signal ends the program at once.
#pragma once

namespace host {

void InstallStopSignals();
// The first stop signal that came in, or 0.
int PendingStopSignal();

}  // namespace host
