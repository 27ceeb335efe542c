// The visitor's hands on the show: the bar's buttons (#bar), the keys, the row of keys for a
// touch screen (#touch), and the help line's words about them.

import * as clock from './clock.js';
import {help} from './messages.js';
import * as picture from './picture.js';
import * as show from './show.js';
import * as sound from './sound.js';
import {state} from './state.js';
import {intro} from './wasm.js';

const $ = (id) => document.getElementById(id);

const helpWhilePlaying =
    'F9 pause · F6 step · F2 next effect · F7 F8 volume · F4 mute · Alt+Enter fullscreen';
function playingHelp() {
  return state.sound === 'off' ? `Click for sound · ${helpWhilePlaying}` : helpWhilePlaying;
}

// The help line for each phase of the show.
export function phaseChanged(phase) {
  if (phase === 'waiting') {
    help(state.sound === 'off'
             ? 'Answer with the keyboard (Y, N, the digits, Enter): your first key also starts the sound.'
             : 'Answer with the keyboard (Y, N, the digits, Enter).');
  } else if (phase === 'playing') {
    help(playingHelp());
  } else if (phase === 'ended') {
    help('The show has ended. Reload the page to play it again.');
  }
}

function startSound() {
  if (sound.start() && state.phase === 'playing') help(playingHelp());
}

// Not while a question waits: the show stands still then anyway, and its wait does not count.
function togglePause() {
  if (state.phase !== 'playing' && !state.paused) return;
  if (!state.paused) {
    clock.pause();
    sound.suspend();
  } else {
    intro._web_discount(clock.resume());
    sound.resume();
    show.keepTicking();
  }
  $('pause').setAttribute('aria-pressed', String(state.paused));
  $('pause').textContent = state.paused ? 'Resume' : 'Pause';
}

// While paused: the next frame, and the sound that goes with it left out.
function step() {
  if (!state.paused) return;
  const at = picture.showNext();
  if (at === null) return;
  sound.drop(clock.stepTo(at));
  // The show makes the frames after it while the page stands still.
  if (picture.queued() < 2) show.wake(show.Wait.Frame);
}

function skip() {
  if (state.phase !== 'playing') return;
  intro._web_skip();
  // The user has left the effect: its frames and sound still queued are not worth playing.
  picture.discard();
  sound.discard();
}

function changeVolume(by) {
  const percent = sound.changeVolume(by);
  $('mute').setAttribute('aria-pressed', 'false');
  help(`Volume ${percent} %`);
  setTimeout(() => { if (state.phase === 'playing') help(playingHelp()); }, 1500);
}

function toggleMute() {
  $('mute').setAttribute('aria-pressed', String(sound.toggleMute()));
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if ($('stage').requestFullscreen) {
    $('stage').requestFullscreen().catch(() => {});
  }
}

const hostKeys = {
  F9: togglePause, Pause: togglePause, F6: step, F2: skip,
  F7: () => changeVolume(-0.1), F8: () => changeVolume(0.1), F4: toggleMute,
};

// Keys the show can read that are not characters: scan code << 8 | ASCII, as the BIOS has them.
const biosKeys = {
  Enter: 0x1C0D, Escape: 0x011B, Backspace: 0x0E08, Tab: 0x0F09,
  ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
  Home: 0x4700, End: 0x4F00, PageUp: 0x4900, PageDown: 0x5100, Insert: 0x5200, Delete: 0x5300,
};

function typeKey(key) {
  if (!intro || state.phase === 'loading' || state.phase === 'ended') return false;
  if (key in biosKeys) {
    intro._web_key(biosKeys[key]);
  } else if (key.length === 1 && key.charCodeAt(0) >= 32 && key.charCodeAt(0) < 127) {
    intro._web_type(key.charCodeAt(0));
  } else {
    return false;
  }
  startSound();
  show.wake(show.Wait.Key);
  show.keepTicking();
  return true;
}

document.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && event.altKey) {
    toggleFullscreen();
    event.preventDefault();
    return;
  }
  if (event.ctrlKey || event.metaKey || event.altKey) return;  // the browser's
  if (hostKeys[event.key]) {
    hostKeys[event.key]();
    event.preventDefault();
    return;
  }
  if (typeKey(event.key)) event.preventDefault();
});

$('pause').onclick = () => { startSound(); togglePause(); };
$('step').onclick = step;
$('next').onclick = () => { startSound(); skip(); };
$('quieter').onclick = () => changeVolume(-0.1);
$('louder').onclick = () => changeVolume(0.1);
$('mute').onclick = () => { startSound(); toggleMute(); };
$('fullscreen').onclick = toggleFullscreen;
picture.canvas.addEventListener('dblclick', toggleFullscreen);
picture.canvas.addEventListener('click', startSound);

// On a touch screen, the keys the questions take.
const touch = $('touch');
for (const key of ['Y', 'N', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'Enter']) {
  const button = document.createElement('button');
  button.textContent = key;
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    typeKey(key === 'Enter' ? 'Enter' : key.toLowerCase());
  });
  touch.appendChild(button);
}
if (matchMedia('(pointer: coarse)').matches) document.body.classList.add('touch');
window.addEventListener('touchstart', () => document.body.classList.add('touch'), {once: true});

// Without a show to play, the controls have nothing to do.
export function disableAll() {
  for (const button of document.querySelectorAll('#bar button')) button.disabled = true;
}
