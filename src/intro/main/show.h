// The show's running order: start-up, the effects one after another, the closing screens.
#pragma once

namespace intro {

// Each module's start-up work, in the order the show needs it. A module's start-up is its
// Init... procedure; its Reset... puts it back to power-on, for a test that starts afresh.
void InitModules();
// The whole show, from the console questions to text mode at the end.
void RunMainSequence();

}  // namespace intro
