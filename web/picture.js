// The picture: the canvas (#screen), the frames waiting for their moment, and each frame drawn
// with the window's sharp scaling plan into the stage that holds the canvas.

import {state} from './state.js';
import {intro} from './wasm.js';

export const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', {alpha: false});
// Where the picture is shown: the canvas lies in it, black around.
export const stage = canvas.parentElement;

// Frames waiting for their moment, in order: {slot, width, height, number, picture, at} with
// `at` on the page's clock.
const queue = [];
let shown = null;  // the ImageData on the canvas
const source = document.createElement('canvas');
const sourceContext = source.getContext('2d');
let plan = null;
let planFor = '';
// The stage's size in device pixels: the output the plan scales to.
let output = {width: 1, height: 1};

// The window's plan (src/host/shared/scaling.h): whole factors by nearest neighbour, then
// one linear step to the largest 4:3 rectangle, so a pixel edge is blended at most once. The
// canvas holds the picture after the whole factors, drawn here; the compositor makes the
// linear step as it scales the canvas to its place, which costs a fraction of a canvas draw at
// the stage's full size.
function planOf(width, height) {
  const key = `${width}x${height}>${output.width}x${output.height}`;
  if (key === planFor) return plan;
  const out = intro._malloc(7 * 4);
  intro._web_plan(width, height, output.width, output.height, out);
  const v = intro.HEAP32.subarray(out >> 2, (out >> 2) + 7);
  plan = {pw: v[0], ph: v[1], x: v[2], y: v[3], w: v[4], h: v[5], linear: v[6] === 1};
  intro._free(out);
  planFor = key;
  place(plan);
  return plan;
}

// The canvas at the plan's whole-factor size, laid over the plan's target in the stage by a
// transform (a box of fractional CSS pixels would be snapped to whole ones, and the picture
// scaled by a hair more or less than the plan says).
function place(p) {
  if (canvas.width !== p.pw || canvas.height !== p.ph) {
    canvas.width = p.pw;
    canvas.height = p.ph;
  }
  const ratio = window.devicePixelRatio || 1;
  const style = canvas.style;
  style.left = '0';
  style.top = '0';
  style.width = `${p.pw / ratio}px`;
  style.height = `${p.ph / ratio}px`;
  style.transformOrigin = '0 0';
  style.transform = `translate(${p.x / ratio}px, ${p.y / ratio}px) scale(${p.w / p.pw}, ${p.h / p.ph})`;
  style.imageRendering = p.linear ? 'auto' : 'pixelated';
}

// The picture of a slot (src/web/page_show.h) into an image of ours, one for each size.
const images = {};
function draw(slot, width, height) {
  const key = `${width}x${height}`;
  const image = images[key] || (images[key] = new ImageData(width, height));
  const rgba = intro._web_rgba(slot);
  image.data.set(intro.HEAPU8.subarray(rgba, rgba + width * height * 4));
  shown = image;
  drawImage(image);
}

function drawImage(image) {
  const p = planOf(image.width, image.height);
  if (p.pw === image.width && p.ph === image.height) {
    context.putImageData(image, 0, 0);
    return;
  }
  if (source.width !== image.width || source.height !== image.height) {
    source.width = image.width;
    source.height = image.height;
  }
  sourceContext.putImageData(image, 0, 0);
  context.imageSmoothingEnabled = false;
  context.drawImage(source, 0, 0, p.pw, p.ph);
}

// The stage's size in device pixels, and the picture placed and drawn again for it. (Not from
// devicePixelContentBoxSize, which Chromium gives in CSS pixels when it emulates a screen's
// density.)
function resized() {
  const ratio = window.devicePixelRatio || 1;
  const box = stage.getBoundingClientRect();
  output = {width: Math.max(1, Math.round(box.width * ratio)),
            height: Math.max(1, Math.round(box.height * ratio))};
  if (shown && intro) drawImage(shown);
}
new ResizeObserver(resized).observe(stage);

// Whether the frames due are drawn: not while the tab is hidden, where the show goes on by
// its sound and no one sees them; the newest is drawn when it is shown again.
let drawing = !document.hidden;
let undrawn = null;

export function setDrawing(on) {
  drawing = on;
  if (on && undrawn) {
    draw(undrawn.slot, undrawn.width, undrawn.height);
    undrawn = null;
  }
}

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
  while (queue.length && queue[0].at <= t) {
    due = queue.shift();
    if (stopAt !== null && due.number >= stopAt) {
      stopAt = null;
      break;
    }
  }
  if (due) show(due);
}

// The frames after `number` are not shown with it, however late the page is: the study view
// holds the show on that very frame.
let stopAt = null;
export function stopAtFrame(number) {
  stopAt = number;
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
  undrawn = null;
  shownPicture = -1;
  state.frame = -1;
  state.framesShown = 0;
}

let shownListener = () => {};
// `listener(number)` hears of each frame the canvas shows.
export function onShown(listener) {
  shownListener = listener;
}

let shownPicture = -1;
function show(frame) {
  // A frame that shows the picture on the canvas again costs nothing.
  if (frame.picture !== shownPicture) {
    if (drawing) {
      draw(frame.slot, frame.width, frame.height);
    } else {
      undrawn = frame;
    }
  }
  shownPicture = frame.picture;
  if (!state.firstDrawn) state.firstDrawn = performance.now();
  state.framesShown++;
  state.frame = frame.number;
  shownListener(frame.number);
}
