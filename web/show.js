// The show's thread in the page: the calls the show makes (src/web/page_calls.h), its console
// text (#console), and the waits in which the browser runs its own events, given back at the
// display's next frame, at a key, or as soon as the page has looked round.

import * as clock from './clock.js';
import {say} from './messages.js';
import * as picture from './picture.js';
import * as sound from './sound.js';
import {state} from './state.js';
import {intro} from './wasm.js';

export const Wait = {Frame: 0, Key: 1, Busy: 2};
let waiting = null;  // {why, wakeUp}
const channel = new MessageChannel();
channel.port1.onmessage = () => wake(Wait.Busy);
const consoleText = document.getElementById('console');

let changeListener = () => {};
// `listener()` hears each change of the phase or the effect.
export function onChange(listener) {
  changeListener = listener;
}

// The show's thread back, if it waits for `why`.
export function wake(why) {
  if (!waiting || waiting.why !== why) return;
  const {wakeUp} = waiting;
  waiting = null;
  wakeUp();
  sound.flush();
}

export function setPhase(phase) {
  if (state.phase === phase) return;
  state.phase = phase;
  sound.expect(phase === 'playing');
  changeListener();
}

// Ready for the show anew from power-on: nothing of the last one waits.
export function reset() {
  waiting = null;
  noMusicSaid = false;
  state.consoleText = '';
  consoleText.textContent = '';
  state.effect = '';
  state.music = '';
  state.exitCode = undefined;
}

// "2F0h", as the show writes a port.
const hex = (port) => `${port.toString(16).toUpperCase()}h`;
let noMusicSaid = false;

// What the show calls, as Module.page.
export const calls = {
  frame(slot, width, height, number, pictureNumber, showAt) {
    picture.enqueue({slot, width, height, number, picture: pictureNumber,
                     at: clock.fromPerformance(showAt) + sound.delay()});
  },
  sound(samples, rateMillihertz, first) {
    sound.take(samples, rateMillihertz, first);
  },
  console(text) {
    state.consoleText += text;
    consoleText.textContent = state.consoleText;
  },
  effect(name) {
    state.effect = name;
    if (noMusicSaid) say('');
    noMusicSaid = false;
    changeListener();
  },
  // Said over the first effect, which is long enough to read it.
  noMusic(port, irq) {
    state.music = 'none';
    noMusicSaid = true;
    say(`No music: the card was set at port ${hex(port)}, IRQ ${irq}, where the player does ` +
        'not reach it. Play again and answer y, 2, 5.');
  },
  wait(why, milliseconds, wakeUp) {
    waiting = {why, wakeUp};
    sound.flush();
    keepTicking();
    if (why === Wait.Busy) channel.port2.postMessage(0);
    setPhase(why === Wait.Key ? 'waiting' : 'playing');
  },
  ended(code, fault) {
    setPhase('ended');
    if (fault) say(`The show stopped: ${fault}`);
    state.exitCode = code;
    keepTicking();  // for the frames still to be drawn
  },
};

// At each display frame while the show runs: the frame that is due, then the show's turn.
// Paused, or at a question or the end once the frames before it are drawn, the page rests
// until a key or a button: a page that asks for every display frame costs Chromium a few % of a core.
let ticking = false;
export function keepTicking() {
  if (ticking || !intro) return;
  ticking = true;
  requestAnimationFrame(tick);
}

// The show's turn: the frame due onto the canvas (or passed over while no one can see it), and
// the machine on to where the clock is.
function turn() {
  if (state.paused) return;
  picture.showDue(clock.now());
  wake(Wait.Frame);
}

function tick() {
  ticking = false;
  turn();
  const resting = picture.queued() === 0 &&
                  (state.phase === 'ended' || (waiting && waiting.why === Wait.Key));
  if (!state.paused && !resting) keepTicking();
}

// A hidden tab gets no display frames, but its sound plays on: the worklet's reports, as it
// asks for more, give the show its turns then, and the picture is drawn again where the sound
// is once the tab is shown.
sound.onReport(() => {
  if (document.hidden) turn();
});
document.addEventListener('visibilitychange', () => {
  picture.setDrawing(!document.hidden);
  if (document.hidden) sound.leadForHiddenPage();
  if (!document.hidden) keepTicking();
});
