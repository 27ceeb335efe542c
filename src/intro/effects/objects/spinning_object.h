// The last effect: a faceted sphere spinning in Mode X on a dark purple background, bursting
// apart and falling back together six times, with a page flipped by the frame callback.
#pragma once

#include <cstdint>

#include "intro/display/palette.h"

namespace intro {

// Palette entry 0 while the sphere spins; the landscape fades to it so the two effects meet.
constexpr Rgb SphereBackground = {12, 2, 8};

// Runs the effect to its end, from mode 13h with the frame timer armed; removes the frame
// timer at the end and leaves the last page on screen.
void SpinningObject();

// The frame callback while the effect runs: counts the frame and shows the next finished page.
void FlipPage();
void SetupObjectPalette();
// One frame: the sphere turned by SphereTransform's angles and opened by ExplodeAmount, into
// the page after DrawPage, which becomes the new DrawPage.
void DrawSphere();
// Projects face f of the transformed sphere, moved out by ExplodeAmount, and fills it.
void ProjectFace(uint16_t face);

// Shared with FlipPage: completed pages not yet shown, frames not yet consumed.
extern uint8_t PagesPending;
extern int16_t ObjectFrames;
// How far the faces have flown out from the centre; 0 is the intact sphere.
extern int16_t ExplodeAmount;

}  // namespace intro
