// Waiting on the VGA's retrace bit by polling, for the parts that run without the frame timer.
#pragma once

namespace intro {

// Returns just after a vertical retrace has ended.
void WaitRetrace();

}  // namespace intro
