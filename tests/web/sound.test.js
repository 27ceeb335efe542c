// The page's sound against the native program's: what the worklet played is the card's output
// that `intro --verify` holds digests of, at the card's rate, with no gap, through a skip, a
// page late twice and a minute in a hidden tab, after which the picture is where the sound is.
'use strict';

const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const {serve, launch, open, until} = require('./site.js');
const native = require('./native.js');

let site;
let browser;
before(async () => {
  site = await serve();
  browser = await launch({asUsers: true});
});
after(async () => {
  await browser.close();
  await site.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Enough of the card's frames to hold two whole chunks of the digests wherever they begin.
const kHeard = 3 * 4096;

// A page playing the maze walk with its sound, the questions answered by keys.
async function playing() {
  const page = await open(browser, `${site.url}?seed=1`);
  await until(page, (s) => s.phase === 'waiting');
  for (const key of ['y', '2', '5']) await page.keyboard.press(key);
  await until(page, (s) => s.effect === 'maze-walk' && s.sound === 'on' && s.played > 0);
  return page;
}

// The worklet's count of frames played and the page's clock, together.
const playedNow = (page) => page.evaluate(() => ({played: window.introPage.played, at: performance.now()}));

// How far the sound is from the picture, in seconds: what the worklet plays now against the
// frame on the screen, each at its time in the native show.
async function soundAheadOfPicture(page, frameTimes) {
  const [heard, frame] = await page.evaluate(async () => [await window.introPage.hear(256), window.introPage.frame]);
  return native.soundTime('y25', heard.first) - frameTimes[frame];
}

test('the worklet plays the show\'s own sound at the card\'s rate, and a skip leaves no gap', async () => {
  const page = await playing();
  assert.equal(await page.evaluate(() => window.introPage.soundRate), 38587.5, 'the context runs at the card\'s rate');
  assert.ok(native.checkPlayed('y25', await native.heard(page, kHeard)) >= 2);

  const begin = await playedNow(page);
  await until(page, (s, t) => performance.now() - t > 4000, 10000, begin.at);
  const end = await playedNow(page);
  const rate = 1000 * (end.played - begin.played) / (end.at - begin.at);
  // The count comes in reports, one every 1024 frames: 2 % of four seconds covers one late.
  assert.ok(Math.abs(rate - 38587.5) < 0.02 * 38587.5, `${rate.toFixed(0)} frames a second played`);

  // F2 flushes what is queued and the machine races to the next effect: no sound for a while,
  // but no gap either, and from there the sound is the whole show's again.
  await page.keyboard.press('F2');
  await until(page, (s) => s.effect === 'logo-reveal' && s.played > 0);
  assert.ok(native.checkPlayed('y25', await native.heard(page, kHeard)) >= 2);
  assert.equal(await page.evaluate(() => window.introPage.underruns), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a page late once runs further ahead, so that the same delay again leaves no gap', async () => {
  const page = await playing();
  // The page's thread held as a long garbage collection or a slow layout would hold it.
  const stall = () => page.evaluate(() => {
    const until = performance.now() + 250;
    while (performance.now() < until) {}
  });
  await until(page, (s) => s.lowest > 30);
  await stall();
  await until(page, (s) => s.lead > 250, 5000);
  const lead = await page.evaluate(() => window.introPage.lead);
  // The queue filled to the longer lead, the same delay again.
  await until(page, (s) => s.lowest > 250, 5000);
  const before = await page.evaluate(() => window.introPage.underruns);
  await stall();
  const begin = await playedNow(page);
  await until(page, (s, t) => performance.now() - t > 1000, 5000, begin.at);
  const s = await page.evaluate(() => window.introPage);
  assert.equal(s.underruns, before, `a gap after the lead grew to ${lead.toFixed(0)} ms`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a minute in a hidden tab: the sound goes on without a gap, and the picture comes back where the sound is', async () => {
  const frameTimes = native.frameTimes('y25');
  const page = await playing();
  await until(page, (s) => s.frame > 70);
  const begin = await playedNow(page);
  const front = await browser.newPage();
  await front.bringToFront();
  await until(page, () => document.visibilityState === 'hidden', 5000);
  await sleep(60000);
  const hidden = await playedNow(page);
  await page.bringToFront();
  await until(page, () => document.visibilityState === 'visible', 5000);
  await front.close();

  const s = await page.evaluate(() => window.introPage);
  assert.equal(s.underruns, 0, 'no gap in the sound');
  const seconds = (hidden.at - begin.at) / 1000;
  assert.ok(hidden.played - begin.played > 0.98 * 38587.5 * seconds,
            `${hidden.played - begin.played} frames played in ${seconds.toFixed(1)} s hidden`);
  assert.ok(!s.paused);
  // Shown again, the next display frame draws the frame that is due, where the sound is.
  await until(page, (s, frame) => s.framesShown > frame, 5000, s.framesShown);
  const apart = await soundAheadOfPicture(page, frameTimes);
  assert.ok(Math.abs(apart) < 0.2, `the sound ${apart.toFixed(3)} s ahead of the picture`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('without its sound, a hidden tab pauses the show and says so, and plays on when shown', async () => {
  const page = await open(browser, `${site.url}?seed=1&keys=y25`);
  await until(page, (s) => s.phase === 'playing' && s.frame > 70);
  const front = await browser.newPage();
  await front.bringToFront();
  await until(page, (s) => s.paused, 5000);
  assert.match(await page.title(), /\(paused\)$/);
  assert.match(await page.$eval('#message', (m) => m.textContent), /hidden/);
  const held = await page.evaluate(() => window.introPage.frame);
  await page.bringToFront();
  await front.close();
  await until(page, (s, frame) => !s.paused && s.frame > frame + 70, 10000, held);
  assert.doesNotMatch(await page.title(), /paused/);
  assert.deepEqual(page.errors, []);
  await page.close();
});
