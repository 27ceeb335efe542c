// The visitor's hands on the show: the bar's buttons and volume (#bar), the questions' line and
// buttons with the keys for a touch screen (#questions), "Play again" (#end), the keys, and the
// help line's words about them.

import * as clock from './clock.js';
import {help, say} from './messages.js';
import * as picture from './picture.js';
import * as show from './show.js';
import * as sound from './sound.js';
import {state} from './state.js';
import {intro} from './wasm.js';

const $ = (id) => document.getElementById(id);
const touchScreen = () => document.body.classList.contains('touch');

let againListener = () => {};
// `listener()` starts the show anew when the visitor asks for it at the end.
export function onAgain(listener) {
  againListener = listener;
}

// Until the first effect begins the show asks its questions, and only keys can answer them.
const atQuestions = () => state.effect === '' && (state.phase === 'playing' || state.phase === 'waiting');
let asked = false;     // the show has waited for an answer (none came with the address)
let answered = false;  // a key has gone to the questions
let answerText = '';   // the keys typed at the questions, as ?keys would give them

// The answers typed to the questions as ?keys writes them, or null when a key typed there
// has no place in ?keys.
export function answers() {
  return answerText;
}

function helpText() {
  if (state.phase === 'ended') return 'The show has ended.';
  if (atQuestions()) {
    return touchScreen()
        ? 'Tap a button, or answer the PC with the keys above.'
        : 'Answer the PC with the keyboard (Y, N, the digits, Enter), or press a button. ' +
          'Tab moves among the buttons.';
  }
  const forSound = state.sound !== 'off' ? ''
                   : touchScreen() ? 'Tap the picture for sound. ' : 'Click for sound. ';
  if (touchScreen()) return `${forSound}The buttons pause, skip to the next effect and set the volume.`;
  // The study view's own keys (study.js) in place of those it leaves to the buttons.
  if (state.studying) {
    return `${forSound}Space pause · , . a frame back, on · < > ten frames · ` +
           '[ ] the previous, the next effect · F7 F8 volume · F4 mute · other keys reach the PC.';
  }
  return `${forSound}Space pause · F6 step · F2 next effect · F7 F8 volume · F4 mute · ` +
         'Alt+Enter fullscreen · other keys reach the PC, and may end an effect early, as on the PC.';
}

// The page's controls as the show's state has them: each can act, or is disabled.
export function update() {
  const questions = atQuestions();
  if (state.phase === 'waiting') asked = true;
  const playing = !questions && state.phase === 'playing';
  $('pause').disabled = !playing;
  $('step').disabled = !(playing && state.paused);
  $('next').disabled = !playing;
  $('questions').hidden = !(questions && asked);
  $('choices').hidden = answered;
  $('end').hidden = state.phase !== 'ended';
  help(helpText());
}

function startSound() {
  if (sound.start()) update();
}

// Not while a question waits: the show stands still then anyway, and its wait does not count.
function togglePause() {
  if (state.phase !== 'playing' && !state.paused) return;
  if (atQuestions()) return;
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
  $('pause').title = state.paused ? 'Resume (Space)' : 'Pause (Space)';
  update();
}

// Without its sound playing, a hidden tab gets no time at all (no display frames, timers held
// back): the show pauses until the tab is shown again, and says so in the tab's title.
let pausedWhileHidden = false;
document.addEventListener('visibilitychange', () => {
  if (document.hidden && state.phase === 'playing' && !state.paused && !sound.playing()) {
    togglePause();
    pausedWhileHidden = true;
    document.title = `${document.title} (paused)`;
    say('Paused while the tab was hidden: without its sound a hidden page gets no time to play.');
  } else if (!document.hidden && pausedWhileHidden) {
    pausedWhileHidden = false;
    document.title = document.title.replace(/ \(paused\)$/, '');
    say('');
    if (state.paused) togglePause();
  }
});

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
  if (state.phase !== 'playing' || atQuestions()) return;
  intro._web_skip();
  // The user has left the effect: its frames and sound still queued are not worth playing.
  picture.discard();
  sound.discard();
}

function showVolume() {
  const muted = sound.isMuted();
  $('mute').setAttribute('aria-pressed', String(muted));
  $('mute').textContent = muted ? 'Unmute' : 'Mute';
  $('volume').textContent = muted ? 'Muted' : `Volume ${sound.volumePercent()} %`;
}

function changeVolume(by) {
  sound.changeVolume(by);
  showVolume();
}

function toggleMute() {
  sound.toggleMute();
  showVolume();
}

// The stage fills the screen; where the browser cannot, the bar goes and the stage fills the page.
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (document.body.classList.contains('filled')) {
    document.body.classList.remove('filled');
  } else if ($('stage').requestFullscreen) {
    $('stage').requestFullscreen().catch(() => document.body.classList.add('filled'));
  } else {
    document.body.classList.add('filled');
  }
}

const hostKeys = {
  F9: togglePause, Pause: togglePause, F6: step, F2: skip,
  F7: () => changeVolume(-0.1), F8: () => changeVolume(0.1), F4: toggleMute,
};

// Keys the show can read that are not characters: scan code << 8 | ASCII, as the BIOS has them.
// Tab is not among them: it moves among the page's controls.
const biosKeys = {
  Enter: 0x1C0D, Escape: 0x011B, Backspace: 0x0E08,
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
  if (atQuestions()) {
    // As ?keys writes them: Enter as \r; a key it cannot write leaves the answers unknown.
    if (answerText !== null) {
      answerText = key === 'Enter' ? `${answerText}\\r` : key in biosKeys ? null : answerText + key;
    }
    if (!answered) {
      answered = true;
      update();
    }
  }
  startSound();
  show.wake(show.Wait.Key);
  show.keepTicking();
  return true;
}

// The answers as keys, one after another as a hand would type them, so that the PC's screen
// shows each.
const kTypingInterval = 150;  // ms
function answer(keys) {
  if (!atQuestions() || answered) return;
  [...keys].forEach((key, i) => setTimeout(() => typeKey(key), i * kTypingInterval));
}

// A control that has the focus takes Enter and Space itself, as the browser has it.
const isControl = (element) => element instanceof HTMLButtonElement ||
                               element instanceof HTMLSelectElement ||
                               element instanceof HTMLInputElement || element instanceof HTMLAnchorElement;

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
  // What is typed into a field (the study view's frame number) stays in it.
  if (event.target instanceof HTMLInputElement) return;
  if ((event.key === 'Enter' || event.key === ' ') && isControl(event.target)) return;
  // Space pauses while the show plays, as in a video player; at the questions it is a key.
  if (event.key === ' ' && (state.paused || (state.phase === 'playing' && !atQuestions()))) {
    togglePause();
    event.preventDefault();
    return;
  }
  if (typeKey(event.key)) event.preventDefault();
});

// A button clicked with the mouse or a finger gives the focus back, so that the next Enter or
// Space goes where it went before the click (a question, the pause) and not to the button.
for (const button of document.querySelectorAll('button')) {
  button.addEventListener('click', (event) => {
    if (event.detail > 0) button.blur();
  });
}

$('pause').onclick = () => { startSound(); togglePause(); };
$('step').onclick = step;
$('next').onclick = () => { startSound(); skip(); };
$('quieter').onclick = () => changeVolume(-0.1);
$('louder').onclick = () => changeVolume(0.1);
$('mute').onclick = () => { startSound(); toggleMute(); };
$('fullscreen').onclick = toggleFullscreen;
$('with-music').onclick = () => answer('y25');
$('without-card').onclick = () => answer('n');
$('again').onclick = () => {
  startSound();
  asked = answered = false;
  answerText = '';
  againListener();
};
picture.stage.addEventListener('dblclick', toggleFullscreen);
picture.stage.addEventListener('click', startSound);

// On a touch screen, the keys the questions take.
const touch = $('touch');
for (const key of ['Y', 'N', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'Enter']) {
  const button = document.createElement('button');
  button.textContent = key;
  const type = () => typeKey(key === 'Enter' ? 'Enter' : key.toLowerCase());
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    type();
  });
  button.addEventListener('click', (event) => {
    if (event.detail === 0) type();  // Enter or Space on the focused key
  });
  touch.appendChild(button);
}
function touched() {
  if (touchScreen()) return;
  document.body.classList.add('touch');
  update();
}
if (matchMedia('(pointer: coarse)').matches) document.body.classList.add('touch');
window.addEventListener('touchstart', touched, {once: true});
showVolume();

// Without a show to play, the controls have nothing to do.
// For the study view: holds the show on the frame it shows, and lets it on one frame.
export function pause() {
  if (!state.paused) togglePause();
}
export {step};

export function disableAll() {
  for (const button of document.querySelectorAll('button')) button.disabled = true;
  $('questions').hidden = true;
}
