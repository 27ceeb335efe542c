// What DOS starts: the heap's error handler, then the show.
#include "intro/main/entry.h"

#include "intro/main/clean_end.h"
#include "intro/main/show.h"
#include "pc/platform.h"

namespace intro {

int RunIntro() {
    pc::SetHeapErrorHandler([](uint32_t bytes) { EndForLackOfMemory(bytes); });
    RunMainSequence();
    return 0;
}

}  // namespace intro
