// intro --verify: plays both checked shows headless and holds every frame and the sound
// against the digests built into the program, so a user can tell that their build (another
// compiler, another CPU) plays exactly the show it was made to.
#pragma once

#include <cstdio>
#include <span>

#include "host/shared/show_digests.h"

namespace host {

// --keys y25 (a card at 220h on IRQ 5) and --keys n (no card).
std::span<const CheckedShow> CheckedShows();

// Plays `shows` at the same time and prints "verified: ..." or the first difference to
// `out`; returns the exit code, 0 or 1. Call it before any thread is started.
int Verify(std::FILE* out, std::span<const CheckedShow> shows = CheckedShows());

}  // namespace host
