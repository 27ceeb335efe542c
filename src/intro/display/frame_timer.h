// The retrace-locked frame timer: PIT channel 0 re-programmed so that its interrupt comes
// shortly before every vertical retrace, with the time of day kept at its usual rate.
#pragma once

#include <cstdint>

namespace intro {

using FrameProc = void (*)();

// Frames not yet consumed. The handler adds one (through CountFrame); the main flow takes
// it whole with std::exchange, or one at a time through WaitFrame.
extern uint16_t FrameCount;
// Called at every frame while armed, in the last part of the frame before the retrace.
extern FrameProc FrameCallback;
// Called at the end of every timer interrupt, armed or not.
extern FrameProc AfterFrameCallback;

void CountFrame();
void NoFrameAction();

void InstallFrameTimer();
// Calibrates against the retrace, then arms. May be called again while installed.
void StartFrameTimer();
// The first call after start returns at once; later calls wait for a frame and consume it.
void WaitFrame();
// Drops the frames counted so far and waits for the next one: a step paced to the retrace
// however long the work before it took.
void WaitNextFrame();
// Standard rate back, saved vector back. A second call changes nothing visible.
void RemoveFrameTimer();
void RestoreTimerRate();

// The steps below are published for tests.
void MeasureFramePeriod();
void ArmFrameTimer();
void FrameTimerHandler();
extern uint16_t TimerReload;
// The measured frame in PIT clocks, from which TimerReload was taken.
extern uint16_t FramePeriod;
extern uint16_t ClockAccumulator;
extern bool TimerActive;

// Back to the state at program start.
void ResetFrameTimer();

}  // namespace intro
