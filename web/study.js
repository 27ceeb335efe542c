// The study view (#study, and its button #study-button): beside the picture, what the PC did in
// the frame on the canvas, read from the same line that --trace writes for it
// (src/host/shared/frame_trace.h): the frame and the music's place, the palette with the entries
// this frame changed marked, the six voices as meters, and the frame's work in plain words.

import * as controls from './controls.js';
import * as picture from './picture.js';
import {state} from './state.js';
import {intro} from './wasm.js';

const $ = (id) => document.getElementById(id);
const panel = $('study');
const button = $('study-button');
const palette = $('study-palette').getContext('2d');
let open = false;
let drawnFor = -1;

// "4000h", as a PC's manual writes an address.
const hex = (value) => `${value.toString(16).toUpperCase().padStart(4, '0')}h`;
// [[16, 19], [200, 200]] as "16-19, 200".
const runs = (list) => list.map(([a, b]) => (a === b ? `${a}` : `${a}-${b}`)).join(', ');
const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;
const sum = (values) => values.reduce((a, b) => a + b, 0);

// The frame's work in words, the rarest and most telling first.
export function events(t) {
  const said = [];
  if (t.interrupts.retrace_missed) said.push('retrace missed: no timer interrupt since the last one');
  if (t.video.page_flip) said.push(`page flip to ${hex(t.video.start_address)}`);
  if (t.interrupts.page_slips) {
    said.push(`${plural(t.interrupts.page_slips, 'page slip')}: no finished page, the same one shown again`);
  }
  for (const n of t.notes) {
    said.push(`${n.note} on channel ${n.channel}, instrument ${n.instrument}, volume ${n.volume}` +
              (n.command ? `, effect ${n.command}` : ''));
  }
  if (t.vga.dac_writes) {
    said.push(`${plural(t.vga.dac_writes, 'DAC write')}` +
              (t.palette.written.length ? `: entries ${runs(t.palette.written)}` : ''));
  }
  if (t.palette.changed.length && runs(t.palette.changed) !== runs(t.palette.written)) {
    said.push(`entries changed: ${runs(t.palette.changed)}`);
  }
  if (t.palette.fade_level !== null) said.push(`palette faded at level ${t.palette.fade_level} of 32`);
  const bytes = sum(t.video.plane_bytes);
  if (bytes) said.push(`${plural(bytes, 'byte')} into video memory (planes ${t.video.plane_bytes.join(', ')})`);
  if (t.vga.map_mask_writes) said.push(plural(t.vga.map_mask_writes, 'Map Mask write'));
  if (t.vga.status_reads) said.push(`${plural(t.vga.status_reads, 'read')} of the retrace status (3DAh)`);
  const irq = t.interrupts;
  if (irq.timer.delivered) said.push(`timer interrupt (IRQ 0) taken ${irq.timer.delivered}×`);
  if (irq.card.irq !== null && irq.card.delivered) {
    said.push(`card interrupt (IRQ ${irq.card.irq}) taken ${irq.card.delivered}×: ` +
              `${plural(irq.card_timer_ticks, 'timer tick')}, ${plural(irq.sequencer_ticks, 'music tick')}`);
  }
  const registers = sum(Object.values(t.gf1.register_writes));
  if (registers) said.push(plural(registers, 'GF1 register write'));
  if (!said.length) said.push('nothing but the retrace');
  return said;
}

// The GF1's 12-bit log volume as a meter's 0 to 1: 4095 is full, each 256 less some 6 dB, and
// the meter shows the top 48 dB.
const level = (volume) => Math.max(0, Math.min(1, 1 + (volume - 4095) / 256 * 6.02 / 48));

// The swatches are drawn again only when a frame wrote the DAC, or the one before did (whose
// marks go).
let paletteMarked = true;
function drawPalette(number, written, changed) {
  if (!written.length && !paletteMarked) return;
  paletteMarked = changed.length > 0;
  const dacAt = intro._web_dac(number);
  if (!dacAt) return;
  const dac = intro.HEAPU8.subarray(dacAt, dacAt + 768);
  const cell = palette.canvas.width / 16;
  const isChanged = new Uint8Array(256);
  for (const [a, b] of changed) isChanged.fill(1, a, b + 1);
  palette.fillStyle = '#000';
  palette.fillRect(0, 0, palette.canvas.width, palette.canvas.height);
  for (let entry = 0; entry < 256; entry++) {
    const [r, g, b] = [0, 1, 2].map((c) => Math.floor(dac[entry * 3 + c] * 255 / 63));
    const x = (entry % 16) * cell;
    const y = Math.floor(entry / 16) * cell;
    palette.fillStyle = `rgb(${r},${g},${b})`;
    palette.fillRect(x + 1, y + 1, cell - 2, cell - 2);
    if (isChanged[entry]) {
      palette.strokeStyle = '#fff';
      palette.lineWidth = 2;
      palette.strokeRect(x + 1, y + 1, cell - 2, cell - 2);
    }
  }
}

function drawVoices(voices) {
  const list = $('study-voices');
  while (list.children.length < voices.length) {
    const item = document.createElement('li');
    item.innerHTML = '<span></span> <meter min="0" max="1"></meter>';
    list.appendChild(item);
  }
  voices.forEach((voice, i) => {
    const [label, meter] = list.children[i].children;
    const name = `${voice.voice} ${voice.note || '---'}`;
    if (label.textContent !== name) label.textContent = name;
    const value = level(voice.volume);
    if (meter.value !== value) meter.value = value;
  });
}

function draw(number) {
  const line = intro.UTF8ToString(intro._web_trace(number));
  if (!line) return;  // shown before the view was opened: the next frame has its line
  const t = JSON.parse(line);
  drawnFor = number;
  state.study = {frame: number, trace: t, events: events(t)};
  $('study-frame').textContent =
      `Frame ${t.frame} · ${t.time.toFixed(3)} s · ${t.effect || 'before the show'}`;
  $('study-song').textContent = t.song
      ? `order ${t.song.order} · pattern ${t.song.pattern} · row ${t.song.row} · tick ${t.song.tick}`
      : 'no music yet';
  drawPalette(number, t.palette.written, t.palette.changed);
  drawStrip(number);
  drawVoices(t.voices);
  const list = $('study-events');
  const said = state.study.events.join('\n');
  if (list.dataset.said === said) return;
  list.dataset.said = said;
  list.replaceChildren(...state.study.events.map((text) => {
    const item = document.createElement('li');
    item.textContent = text;
    return item;
  }));
}

const params = new URLSearchParams(location.search);
// ?frame=N: the show has run unseen up to frame N, which it holds on once it is shown.
let holdAt = params.has('frame') ? Number(params.get('frame')) : null;
if (holdAt !== null) picture.stopAtFrame(holdAt);

// The strip: the whole show, one character a frame (PageShow::Survey), drawn once into `band`
// and copied with the frame on the canvas marked.
const strip = $('study-strip');
const band = document.createElement('canvas');
const effectColours = ['#3a7', '#b83', '#58c', '#a5b', '#5aa', '#a55', '#777', '#222'];
let marks = '';
let stripMarkAt = -1;

function survey() {
  const key = `intro-study ${intro._web_seed()} ${intro.UTF8ToString(intro._web_keys())}`;
  marks = sessionStorage.getItem(key) || '';
  if (!marks) {
    const begin = performance.now();
    marks = intro.UTF8ToString(intro._web_survey());
    state.surveyMilliseconds = performance.now() - begin;
    if (marks) sessionStorage.setItem(key, marks);
  }
  state.surveyFrames = marks.length;
  strip.hidden = !marks;
  if (!marks) return;
  band.width = strip.width;
  band.height = strip.height;
  const c = band.getContext('2d');
  for (let x = 0; x < band.width; x++) {
    const from = Math.floor(x * marks.length / band.width);
    const to = Math.max(from + 1, Math.floor((x + 1) * marks.length / band.width));
    let missed = false;
    let slipped = false;
    for (let f = from; f < to; f++) {
      const mark = marks.charCodeAt(f) - 48;
      missed ||= (mark & 8) !== 0;
      slipped ||= (mark & 16) !== 0;
    }
    c.fillStyle = effectColours[(marks.charCodeAt(from) - 48) & 7];
    c.fillRect(x, 8, 1, band.height - 16);
    if (missed || slipped) {
      c.fillStyle = missed ? '#f33' : '#fd3';
      c.fillRect(x, 0, 1, 7);
    }
  }
}

function drawStrip(number) {
  if (!marks) return;
  const c = strip.getContext('2d');
  const x = Math.floor(number * strip.width / marks.length);
  if (x === stripMarkAt) return;
  stripMarkAt = x;
  c.clearRect(0, 0, strip.width, strip.height);
  c.drawImage(band, 0, 0);
  c.fillStyle = '#fff';
  c.fillRect(x, strip.height - 6, 2, 6);
}

// While the show plays the panel follows the canvas at a reader's pace, not the display's: each
// change of its text costs the browser a layout, a paint and a raster of the panel, which at
// every display frame took the page some ten points of a core. Paused, each frame at once.
const kRefreshMilliseconds = 100;
let drawnAt = -Infinity;
let owed = -1;  // the frame on the canvas when the panel shows an older one
let settling = false;

function drawOwed() {
  settling = false;
  if (!open || owed === drawnFor) return;
  if (state.paused || performance.now() - drawnAt >= kRefreshMilliseconds) {
    drawnAt = performance.now();
    draw(owed);
  } else {
    settling = true;
    requestAnimationFrame(drawOwed);
  }
}

// Called for each frame the canvas shows.
export function shown(number) {
  if (holdAt !== null && number >= holdAt) {
    holdAt = null;
    controls.pause();
  }
  owed = number;
  if (!settling) drawOwed();
}

// The page again with the seed and keys that made this show and `where` (?frame, ?from), the
// show running unseen and unheard up to there (about a second to the show's end).
function replay(where) {
  const seed = intro._web_seed();
  const keys = intro.UTF8ToString(intro._web_keys());
  location.search = `study&seed=${seed}&keys=${encodeURIComponent(keys)}&${where}`;
}

// Frame `number` of this very show.
export function goTo(number) {
  replay(`frame=${Math.max(0, number)}`);
}

const effectOf = (frame) => (marks.charCodeAt(frame) - 48) & 7;
const kNoEffect = 7;

// The first frame of the next effect (by = 1) or of the one before this one (by = -1), from
// the survey. Without it (the view opened by its button, in a show that began without it) the
// effect by name: ?from starts there, and ?frame=0 holds the show on its first frame.
function toEffect(by) {
  if (marks) {
    const starts = [];
    for (let f = 0; f < marks.length; f++) {
      if (effectOf(f) !== kNoEffect && (f === 0 || effectOf(f) !== effectOf(f - 1))) starts.push(f);
    }
    const now = starts.filter((start) => start <= state.frame).length - 1;  // -1 before the first
    const to = starts[by > 0 ? now + 1 : now - 1];
    if (to !== undefined) goTo(to);
    return;
  }
  const names = intro.UTF8ToString(intro._web_effects()).split(',');
  const to = names[names.indexOf(state.effect) + by];
  if (to !== undefined) replay(`from=${to}&frame=0`);
}

// While the view is open: , and . one frame back and on, < and > ten, [ and ] an effect.
function onKey(event) {
  if (!open || event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.target instanceof HTMLInputElement) return;
  const moves = {',': -1, '.': 1, '<': -10, '>': 10};
  const effects = {'[': -1, ']': 1};
  if (!(event.key in moves || event.key in effects) || state.frame < 0) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  if (event.key in effects) {
    toEffect(effects[event.key]);
  } else if (event.key === '.' && state.paused) {
    controls.step();
  } else {
    goTo(state.frame + moves[event.key]);
  }
}

function setOpen(on) {
  open = on;
  panel.hidden = !on;
  button.setAttribute('aria-pressed', String(on));
  document.body.classList.toggle('studying', on);
  intro._web_study(on ? 1 : 0);
  state.studying = on;
  controls.update();
}

// Once the show's module has loaded and the show is set up: the button, and ?study opens the
// view at once. Again for each show anew, which keeps the view as it was.
let ready = false;
export function init() {
  intro._web_study(open ? 1 : 0);
  if (ready) return;
  ready = true;
  button.disabled = false;
  button.addEventListener('click', () => setOpen(!open));
  $('study-back').addEventListener('click', () => goTo(state.frame - 1));
  $('study-on').addEventListener('click', () => (state.paused ? controls.step() : controls.pause()));
  $('study-effect-back').addEventListener('click', () => toEffect(-1));
  $('study-effect-on').addEventListener('click', () => toEffect(1));
  const goToTyped = () => {
    const typed = $('study-goto').value;
    if (/^\d+$/.test(typed)) goTo(Number(typed));
  };
  $('study-go').addEventListener('click', goToTyped);
  $('study-goto').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') goToTyped();
  });
  strip.addEventListener('click', (event) => {
    const box = strip.getBoundingClientRect();
    goTo(Math.floor((event.clientX - box.left) / box.width * marks.length));
  });
  window.addEventListener('keydown', onKey, true);
  if (params.has('study')) {
    setOpen(true);
    // Before the show starts: the survey plays the show through on its own machine.
    survey();
  }
}
