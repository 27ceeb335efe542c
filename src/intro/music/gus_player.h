// The music player as the rest of the show sees it: set the card up, start the music on the
// card's timer interrupt, stop it at the end.
#pragma once

#include <cstdint>

namespace intro {

// Set by GusInit and never cleared: GusStart and GusStop act only once it is set.
extern bool PlayerInitialised;

// Records the card's base port (2X0h) and IRQ and resets the card. Playback has not begun.
void GusInit(uint16_t port, uint16_t irq);
// Hooks the card's interrupt and starts timer 1. An IRQ the card cannot be latched to
// starts nothing: the card stays reset and silent.
void GusStart();
// Stops the timers, gives back what GusStart took (vector and interrupt masks), and resets
// the card, which silences every voice.
void GusStop();

// Entered through the hooked vector at every interrupt of the card.
void GusTimerHandler();

// Back to the state at program start.
void ResetGusPlayer();

}  // namespace intro
