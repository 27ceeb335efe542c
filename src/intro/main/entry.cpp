// What DOS starts: the modules as loaded, the heap's error handler, then the show.
#include "intro/main/entry.h"

#include "intro/main/clean_end.h"
#include "intro/main/show.h"
#include "pc/platform.h"

namespace intro {

int RunIntro() {
    // As DOS loads a program afresh: every module as at its load, whatever a show run before
    // in this process (a test's, the page's last) left behind.
    ResetModules();
    pc::SetHeapErrorHandler([](uint32_t bytes) { EndForLackOfMemory(bytes); });
    RunMainSequence();
    return 0;
}

}  // namespace intro
