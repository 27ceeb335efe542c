// The picture: the canvas (#screen), the frames waiting for their moment, and each frame drawn
// with the window's sharp scaling plan.

import {state} from './state.js';
import {intro} from './wasm.js';

export const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', {alpha: false});

// Frames waiting for their moment, in order: {slot, width, height, number, picture, at} with
// `at` on the page's clock.
const queue = [];
let shown = null;  // the ImageData on the canvas
const source = document.createElement('canvas');
const sourceContext = source.getContext('2d');
const prescaled = document.createElement('canvas');
const prescaledContext = prescaled.getContext('2d');
let planFor = '';
let plan = null;

// The window's plan (src/host/shared/scaling.h): whole factors by nearest neighbour, then
// one linear step to the largest 4:3 rectangle, so a pixel edge is blended at most once.
function planOf(width, height, output) {
  const key = `${width}x${height}>${output.width}x${output.height}`;
  if (key === planFor) return plan;
  const out = intro._malloc(7 * 4);
  intro._web_plan(width, height, output.width, output.height, out);
  const v = intro.HEAP32.subarray(out >> 2, (out >> 2) + 7);
  plan = {pw: v[0], ph: v[1], x: v[2], y: v[3], w: v[4], h: v[5], linear: v[6] === 1};
  intro._free(out);
  planFor = key;
  return plan;
}

// The picture of a slot (src/web/page_show.h) into an image of ours, one for each size.
const images = {};
function draw(slot, width, height) {
  const key = `${width}x${height}`;
  const image = images[key] || (images[key] = new ImageData(width, height));
  const rgba = intro._web_rgba(slot);
  image.data.set(intro.HEAPU8.subarray(rgba, rgba + width * height * 4));
  shown = image;
  drawOn(context, image);
}

// Scales `image` into `target`'s canvas by the plan, black around it.
export function drawOn(target, image) {
  if (source.width !== image.width || source.height !== image.height) {
    source.width = image.width;
    source.height = image.height;
  }
  sourceContext.putImageData(image, 0, 0);
  const p = planOf(image.width, image.height, target.canvas);
  if (prescaled.width !== p.pw || prescaled.height !== p.ph) {
    prescaled.width = p.pw;
    prescaled.height = p.ph;
  }
  prescaledContext.imageSmoothingEnabled = false;
  prescaledContext.drawImage(source, 0, 0, p.pw, p.ph);
  // The bars stay black until the plan changes: the picture covers the rest every time.
  if (target.canvas.filledFor !== planFor) {
    target.fillStyle = '#000';
    target.fillRect(0, 0, target.canvas.width, target.canvas.height);
    target.canvas.filledFor = planFor;
  }
  target.imageSmoothingEnabled = p.linear;
  target.imageSmoothingQuality = 'low';  // bilinear
  target.drawImage(prescaled, p.x, p.y, p.w, p.h);
}
state.drawOn = drawOn;  // for the tests: a native frame drawn as the page draws its own

// The canvas at the size it is shown, in device pixels, and the picture drawn again on it.
export function fit() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (canvas.width === width && canvas.height === height) return;
  canvas.width = width;
  canvas.height = height;
  if (shown && intro) drawOn(context, shown);
}
new ResizeObserver(fit).observe(canvas);

export function enqueue(frame) {
  queue.push(frame);
}

export function queued() {
  return queue.length;
}

// The frames of the queue no one will see: the user has left the effect they belong to.
export function discard() {
  queue.length = 0;
}

// The newest frame due at `t` on the page's clock, onto the canvas; those before it are passed.
export function showDue(t) {
  let due = null;
  while (queue.length && queue[0].at <= t) due = queue.shift();
  if (due) show(due);
}

// The next frame whatever its time (a step while paused); returns its time, or null if none waits.
export function showNext() {
  if (queue.length === 0) return null;
  const next = queue.shift();
  show(next);
  return next.at;
}

// Ready for the show anew: its frames count from 0 again.
export function reset() {
  queue.length = 0;
  shownPicture = -1;
  state.frame = -1;
  state.framesShown = 0;
}

let shownPicture = -1;
function show(frame) {
  // A frame that shows the picture on the canvas again costs nothing.
  if (frame.picture !== shownPicture) draw(frame.slot, frame.width, frame.height);
  shownPicture = frame.picture;
  if (!state.firstDrawn) state.firstDrawn = performance.now();
  state.framesShown++;
  state.frame = frame.number;
}
