// The sound: the card's output played through an AudioWorklet (sound_worklet.js) at the card's
// own rate, its volume and mute, and the device's comings and goings.

import {say} from './messages.js';
import {state} from './state.js';
import {intro} from './wasm.js';

let audio = null;  // {context, node, gain, rate, waiting}
// The volume the visitor set on an earlier visit, or all of it. Storage may be refused.
const kVolumeKey = 'intro.volume';
let volume = 1;
try {
  const kept = Number(localStorage.getItem(kVolumeKey) ?? 1);
  if (kept >= 0 && kept <= 1) volume = kept;
} catch (e) {
  // A page without storage starts at the whole volume.
}
let muted = false;
let lastRate = 44100000;
let outgoing = [];  // blocks made since the last post: {left, right, first}
const kMostWaiting = 2;  // seconds of sound kept while the worklet starts

// How much sound the worklet should still hold at its emptiest, in milliseconds. Whenever it
// held less while the show played, the page was late (busy, or given less time): the machine
// then runs that much further ahead of the clock, and as much again as a gap lasted (up to
// the most that src/web/page_show.cpp allows), so that the next delay as long leaves no gap.
// The lead only grows: a page late once is late again.
const kMargin = 100;
state.lead = 0;           // ms the machine runs ahead, once the sound has started
state.lowest = 0;         // ms the worklet held at its emptiest in its last report
state.level = 0;          // the root mean square of what it played then, full scale 1

// A hidden page is given its time in coarse slices (its timers throttled, and on a busy
// machine its thread kept waiting longer): the machine then runs as far ahead as it may, which
// costs nothing while nobody sees the picture that the lead delays.
export function leadForHiddenPage() {
  if (intro) state.lead = intro._web_lengthen_lead(Infinity);
}

let reportListener = () => {};
// `listener()` hears each of the worklet's reports, some 37 a second while the sound plays:
// the clock of a page whose tab is hidden.
export function onReport(listener) {
  reportListener = listener;
}

// What the worklet says while it plays.
function heard(data) {
  if (data.captured) {
    const resolve = captures.shift();
    if (resolve) resolve({first: data.captured.first, samples: Array.from(data.captured.samples)});
    return;
  }
  state.played = data.played;
  state.underruns = data.underruns;
  state.level = data.level;
  if (data.lowest >= 0 && audio) {
    const ms = (frames) => 1000 * frames / audio.context.sampleRate;
    state.lowest = ms(data.lowest);
    const late = state.phase === 'playing' && state.lowest < kMargin;
    if (intro) state.lead = intro._web_lengthen_lead(late ? kMargin - state.lowest + ms(data.starved) : 0);
  }
  reportListener();
}

// For the tests: the next `frames` frames the worklet plays, as the card's 16-bit samples
// (interleaved stereo) and where they begin in its output, to hold them to the show's digests.
const captures = [];
function hear(frames) {
  return new Promise((resolve) => {
    captures.push(resolve);
    tell({capture: frames});
  });
}
state.hear = hear;

// Says why there will be no sound, where the browser cannot play it at all.
export function checkAvailable() {
  if (window.AudioContext && window.AudioWorkletNode) return;
  state.sound = 'unavailable';
  say(window.isSecureContext
          ? 'This browser has no Web Audio worklets: the show plays without sound.'
          : 'The page has no sound here: browsers give audio worklets only to https pages and localhost.');
}

// How much later than the show hands it over the sound is heard, in milliseconds.
export function delay() {
  if (!audio || state.sound !== 'on') return 0;
  const c = audio.context;
  return 1000 * ((c.outputLatency || 0) + (c.baseLatency || 0));
}

function setGain() {
  if (audio) audio.gain.gain.value = muted ? 0 : volume * volume;
}

function open(rateMillihertz) {
  if (!window.AudioContext || !window.AudioWorkletNode) {
    state.sound = 'unavailable';
    return;
  }
  if (audio) audio.context.close();
  const rate = rateMillihertz / 1000;
  let c;
  try {
    // The card's own rate: the browser resamples it to the device.
    c = new AudioContext({sampleRate: rate, latencyHint: 'interactive'});
  } catch (e) {
    c = new AudioContext({sampleRate: Math.round(rate), latencyHint: 'interactive'});
  }
  const opened = {context: c, node: null, gain: c.createGain(), rate: rateMillihertz, waiting: []};
  audio = opened;
  state.sound = 'starting';
  state.soundRate = c.sampleRate;
  opened.gain.connect(c.destination);
  setGain();
  c.onstatechange = () => {
    if (audio !== opened) return;
    // Another tab or the system took the device, or it went away: ask for it again.
    if (c.state !== 'running' && c.state !== 'closed' && !state.paused) {
      c.resume().catch(() => {});
      state.sound = 'lost';
      say('The sound device is busy or gone; the show goes on, and its sound comes back with the device.');
    } else if (c.state === 'running' && state.sound === 'lost') {
      state.sound = 'on';
      say('');
    }
  };
  c.audioWorklet.addModule('sound_worklet.js').then(() => {
    if (audio !== opened) return;
    opened.node = new AudioWorkletNode(c, 'intro-sound',
                                       {numberOfInputs: 0, outputChannelCount: [2]});
    opened.node.port.onmessage = (event) => heard(event.data);
    opened.node.connect(opened.gain);
    for (const block of opened.waiting) post(opened, block);
    opened.waiting = [];
    opened.node.port.postMessage({expecting: state.phase === 'playing'});
    if (state.sound === 'starting') state.sound = 'on';
  }, (error) => {
    if (audio !== opened) return;  // closed for a context at another rate
    state.sound = 'unavailable';
    say(`The sound cannot start (${error.message}); the show plays without it.`);
  });
  if (c.state !== 'running' && !state.paused) c.resume().catch(() => {});
}

// The blocks as few, one for each run of the card's frames without a break between them
// (there is one where a skip cut the sound), for as few messages to the worklet.
function joined(blocks) {
  const runs = [];
  for (let i = 0; i < blocks.length;) {
    let frames = blocks[i].left.length;
    let j = i + 1;
    while (j < blocks.length && blocks[j].first === blocks[i].first + frames) frames += blocks[j++].left.length;
    if (j === i + 1) {
      runs.push(blocks[i]);
    } else {
      const left = new Float32Array(frames);
      const right = new Float32Array(frames);
      for (let at = 0, k = i; k < j; at += blocks[k++].left.length) {
        left.set(blocks[k].left, at);
        right.set(blocks[k].right, at);
      }
      runs.push({left, right, first: blocks[i].first});
    }
    i = j;
  }
  return runs;
}

function post(target, block) {
  target.node.port.postMessage(block, [block.left.buffer, block.right.buffer]);
}

function tell(message) {
  if (audio && audio.node) audio.node.port.postMessage(message);
}

// The first key or click is the browser's leave to play sound; returns whether this was it.
export function start() {
  if (audio || state.sound !== 'off') return false;
  open(lastRate);
  return true;
}

// Samples the show has made, interleaved stereo 16-bit at the card's rate, the first of them
// the card's frame `first` since power-on.
export function take(samples, rateMillihertz, first) {
  lastRate = rateMillihertz;
  if (!audio) return;
  if (audio.rate !== rateMillihertz) {
    flush();
    open(rateMillihertz);
  }
  const frames = samples.length / 2;
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  for (let i = 0; i < frames; i++) {
    left[i] = samples[2 * i] / 32768;
    right[i] = samples[2 * i + 1] / 32768;
  }
  outgoing.push({left, right, first});
}

// Blocks go to the worklet together, once each time the show hands the page its thread.
export function flush() {
  if (!audio || outgoing.length === 0) {
    outgoing = [];
    return;
  }
  if (audio.node) {
    for (const block of joined(outgoing)) post(audio, block);
  } else {
    audio.waiting.push(...outgoing);
    let seconds = 0;
    for (const {left} of audio.waiting) seconds += left.length / audio.context.sampleRate;
    while (seconds > kMostWaiting) seconds -= audio.waiting.shift().left.length / audio.context.sampleRate;
  }
  outgoing = [];
}

// Whether an empty queue in the worklet is a gap: only while the show plays, not at a question.
export function expect(playing) {
  tell({expecting: playing});
}

// The sound of `milliseconds` of the show left out (a step while paused).
export function drop(milliseconds) {
  if (audio && audio.node) tell({drop: Math.round(milliseconds * audio.context.sampleRate / 1000)});
}

// Everything made and not yet heard, thrown away: the user has left the effect it belongs to.
export function discard() {
  outgoing = [];
  tell({flush: true});
}

export function suspend() {
  if (audio) audio.context.suspend();
}

export function resume() {
  if (audio) audio.context.resume();
}

// The volume by `by` (a tenth a step), 0 to 1, and the sound no longer muted.
export function changeVolume(by) {
  volume = Math.min(1, Math.max(0, Math.round((volume + by) * 10) / 10));
  muted = false;
  setGain();
  try {
    localStorage.setItem(kVolumeKey, String(volume));
  } catch (e) {
    // Kept for this visit only.
  }
}

export function volumePercent() {
  return Math.round(volume * 100);
}

// Returns whether the sound is now muted.
export function toggleMute() {
  muted = !muted;
  setGain();
  return muted;
}

export function isMuted() {
  return muted;
}

// Whether the worklet is playing, and so asks for the show's sound by itself.
export function playing() {
  return audio !== null && audio.node !== null && audio.context.state === 'running' &&
         state.sound === 'on';
}
