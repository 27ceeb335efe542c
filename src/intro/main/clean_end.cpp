// The heap's error handler: the effects take their memory for granted, so a request that
// cannot be met ends the show here, with the machine left as the program found it.
#include "intro/main/clean_end.h"

#include <string>

#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "intro/main/gus_settings.h"
#include "intro/music/gus_player.h"
#include "pc/platform.h"

namespace intro {

void EndForLackOfMemory(uint32_t bytes) {
    RemoveFrameTimer();
    pc::BiosSetVideoMode(TextMode);
    if (GusPresent) GusStop();
    pc::DosWrite(pc::StandardError,
                 "Not enough memory: " + std::to_string(bytes) + " more bytes were needed.\r\n");
    pc::DosExit(1);
}

}  // namespace intro
