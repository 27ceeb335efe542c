// The show's running order: start-up, the effects one after another, the closing screens.
#pragma once

namespace intro {

// Each module's start-up work, in the order the show needs it.
void InitialiseModules();
// The whole show, from the console questions to text mode at the end.
void RunMainSequence();

}  // namespace intro
