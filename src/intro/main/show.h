// The show's running order: start-up, the effects one after another, the closing screens.
#pragma once

namespace intro {

// Each module's start-up work, in the order the show needs it. A module's start-up is its
// Init... procedure; its Reset... puts it back to power-on, for a test that starts afresh.
void InitModules();
// Every module's state back to power-on, the show's set-up (frame timer, card, player, song,
// random stream, palette, pages) with it: for a test that starts afresh in a process where a
// show has run before, perhaps ended half-way by an exception. Each effect sets its own
// working state when it starts.
void ResetModules();
// The whole show, from the console questions to text mode at the end.
void RunMainSequence();

}  // namespace intro
