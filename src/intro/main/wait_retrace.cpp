// Polls Input Status 1 until a retrace has begun and then until it is over.
#include "intro/main/wait_retrace.h"

#include "intro/display/vga.h"
#include "pc/platform.h"

namespace intro {

void WaitRetrace() {
    while (!(pc::InPort(InputStatus1) & VerticalRetrace)) {
    }
    while (pc::InPort(InputStatus1) & VerticalRetrace) {
    }
}

}  // namespace intro
