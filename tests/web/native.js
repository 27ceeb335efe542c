// The native program, for what the page must match: its console text, its frames as the
// window shows them, and the card's output as the digests of `intro --verify` hold it.
'use strict';

const {execFileSync, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = path.resolve(__dirname, '../../build/release');
const program = process.env.INTRO || path.join(build, 'intro');
const shownPicture = path.join(build, 'tools/shown_picture/intro_shown_picture');

// What `intro ARGS` writes to standard output (the console text goes there), and its exit code.
function run(args) {
  const result = spawnSync(program, args, {encoding: 'utf8'});
  if (result.error) throw result.error;
  return {stdout: result.stdout, code: result.status};
}

// The first frame of each effect of `intro --headless --seed 1 --keys KEYS`, by name, from its
// --timeline.
function effectStarts(keys) {
  const timeline = run(['--headless', '--seed', '1', '--keys', keys, '--timeline']).stdout;
  return Object.fromEntries([...timeline.matchAll(/^([a-z-]+)\s+(\d+)\s+\d+$/gm)]
      .map(([, name, first]) => [name, Number(first)]));
}

// Frame `number` of `intro --headless --seed 1 --keys KEYS ARGS` as a PNG file's bytes: its
// own pixels, or with `shown` ({width, height}) as the window draws it into that many pixels.
function framePng(keys, number, {shown = null, args = []} = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-frame-'));
  try {
    execFileSync(program, ['--headless', '--seed', '1', '--keys', keys, ...args, '--png', dir,
                           '--frames', String(number)], {stdio: 'ignore'});
    const frame = path.join(dir, `frame-${String(number).padStart(6, '0')}.png`);
    if (!shown) return fs.readFileSync(frame);
    const out = path.join(dir, 'shown.png');
    execFileSync(shownPicture, [frame, String(shown.width), String(shown.height), out]);
    return fs.readFileSync(out);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The card's output of `intro --headless --seed 1 --keys KEYS` from power-on, in the chunks
// that digests/seed1-KEYS.txt holds: {first, frames, rate (mHz), digest (16 hex digits)}, `first`
// counting every frame the card put out before the chunk.
function soundChunks(keys) {
  const text = fs.readFileSync(path.resolve(__dirname, `../../digests/seed1-${keys}.txt`), 'utf8');
  const chunks = [];
  let first = 0;
  for (const [, frames, rate, digest] of text.matchAll(/^sound (\d+) (\d+) ([0-9a-f]{16})$/gm)) {
    chunks.push({first, frames: Number(frames), rate: Number(rate), digest});
    first += Number(frames);
  }
  return chunks;
}

// The 64-bit FNV-1a of 16-bit samples' little-endian bytes, as the digests have it.
function fnv1a(samples) {
  const mask = (1n << 64n) - 1n;
  let hash = 0xcbf29ce484222325n;
  for (const sample of samples) {
    const word = sample & 0xffff;
    for (const byte of [word & 0xff, word >> 8]) {
      hash = ((hash ^ BigInt(byte)) * 0x100000001b3n) & mask;
    }
  }
  return hash.toString(16).padStart(16, '0');
}

const kSilence = fnv1a(new Int16Array(2 * 4096));

// Holds what the page played (`first`: where in the card's output, `samples`: interleaved
// 16-bit stereo) to the digests: the chunks that lie wholly inside it must be the show's, and
// one of them at least must not be silence. Returns how many were compared.
function checkPlayed(keys, {first, samples}) {
  const frames = samples.length / 2;
  const inside = soundChunks(keys).filter((c) => c.first >= first && c.first + c.frames <= first + frames);
  if (!inside.some((c) => c.digest !== kSilence)) {
    throw new Error(`no whole chunk of the show's sound in card frames ${first} to ${first + frames}`);
  }
  for (const chunk of inside) {
    const at = 2 * (chunk.first - first);
    const digest = fnv1a(samples.slice(at, at + 2 * chunk.frames));
    if (digest !== chunk.digest) {
      throw new Error(`the sound played from card frame ${chunk.first} is not the show's: ` +
                      `its digest is ${digest}, the native ${chunk.digest}`);
    }
  }
  return inside.length;
}

// The moment, in seconds of the show's virtual time, that card frame `frame` sounds at: the
// card plays from power-on without a break, at the rates the chunks give.
function soundTime(keys, frame) {
  let t = 0;
  for (const chunk of soundChunks(keys)) {
    const n = Math.min(chunk.frames, Math.max(0, frame - chunk.first));
    t += n * 1000 / chunk.rate;
  }
  return t;
}

// When each frame of `intro --headless --seed 1 --keys KEYS` is handed out, in seconds.
function frameTimes(keys) {
  const csv = run(['--headless', '--seed', '1', '--keys', keys, '--positions', '-']).stdout;
  const times = [];
  for (const [, frame, time] of csv.matchAll(/^(\d+),([0-9.]+),/gm)) times[Number(frame)] = Number(time);
  return times;
}

// The next `frames` frames the page's worklet plays, as window.introPage.hear gives them; fails
// when they do not come within ten seconds (it plays nothing).
async function heard(page, frames) {
  return page.evaluate((n) => Promise.race([
    window.introPage.hear(n),
    new Promise((resolve, reject) => setTimeout(
        () => reject(new Error(`the worklet has not played ${n} frames in 10 s`)), 10000)),
  ]), frames);
}

module.exports = {
  effectStarts, program, run, framePng, soundChunks, fnv1a, checkPlayed, soundTime, frameTimes, heard,
};
