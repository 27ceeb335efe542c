// The page's clock: performance.now() less the time held by pauses. The show's frames fall due
// on it, so a pause holds the picture where it is.

import {state} from './state.js';

let offset = 0;
let frozenAt = 0;

export function now() {
  return state.paused ? frozenAt : performance.now() - offset;
}

// A moment of performance.now() as the page's clock has it.
export function fromPerformance(at) {
  return at - offset;
}

export function pause() {
  frozenAt = now();
  state.paused = true;
}

// Returns how long the clock stood still, in milliseconds.
export function resume() {
  const before = offset;
  offset = performance.now() - frozenAt;
  state.paused = false;
  return offset - before;
}

// While paused: the clock on to `at`, never back; returns by how many milliseconds it moved.
export function stepTo(at) {
  const from = frozenAt;
  frozenAt = Math.max(frozenAt, at);
  return frozenAt - from;
}
