// The opening effect: the scripted walk through the maze, shown at the retrace by the frame
// timer's after-frame callback, with the credits fading in and out below the view.
#pragma once

#include <cstdint>

namespace intro {

// The viewer: 16.16 cells, and the script's angle plus 1920 (so that the column angles,
// ViewAngle + 160 - x, never go below zero in 16 bits). Users take it modulo 1920.
extern int32_t ViewX;
extern int32_t ViewY;
extern uint16_t ViewAngle;
extern uint16_t WalkStepsTaken;

// The finished frame waiting for the retrace, and the hand-over between the loop and
// PresentFrame, each read and written in one access.
extern uint8_t* PresentBuffer;
extern uint8_t FrameReady;
extern uint16_t TicksSincePresent;  // timer ticks at which no frame was ready
extern uint16_t ViewFadeLevel;      // 0..32 the fade-in of entries 1..255; 33 when done

// Runs the whole walk; needs PrecomputeMazeTables, Mode 13h and the frame timer installed.
// Returns with CountFrame and NoFrameAction as the frame timer's callbacks.
void RunMazeWalk();
// The after-frame callback: shows a finished frame, fading the view in on the way.
void PresentFrame();

// The steps of the loop, published for tests.

// The script position back at record 0 and the viewer at the start in the left room.
void StartWalk();
// Consumes n records of the script: the angle of each, and a step forward where it says so.
void WalkRecords(uint16_t n);

// The credits' clock c in ticks, the fade counter f and the stage s (0..7).
struct CreditsClock {
    uint16_t c = 1;
    uint16_t f = 0;
    uint8_t s = 0;
};
// One iteration's share of the credits: n more ticks of fading, and the next line in its turn.
void RunCreditsStage(CreditsClock& clock, uint16_t n);

}  // namespace intro
