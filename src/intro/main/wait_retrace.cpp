// Polls Input Status 1 until a retrace has begun and then until it is over.
#include "intro/main/wait_retrace.h"

#include "intro/display/vga.h"
#include "pc/platform.h"

namespace intro {

void WaitRetrace() {
    // Each wait is a loop of reads of 3DAh, which the bus takes as one call.
    pc::InPortUntil(InputStatus1, VerticalRetrace, VerticalRetrace);
    pc::InPortUntil(InputStatus1, VerticalRetrace, 0);
}

}  // namespace intro
