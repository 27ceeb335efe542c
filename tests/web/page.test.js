// The page as a user meets it: the questions answered by keys, pause, what a bad address says,
// fullscreen, the touch screen's keys and the end of the show. (The picture and the sound are
// held to the native program's in picture.test.js and sound.test.js.)
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {open, until, shared: sharedSite} = require('./site.js');
const native = require('./native.js');

const shared = sharedSite();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('typing y, 2, 5 gives the dialogue of the native program, and then the show plays with sound', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  await until(page, (s) => s.phase === 'waiting');
  for (const key of ['y', '2', '5']) {
    await page.keyboard.press(key);
    await sleep(100);
  }
  await until(page, (s) => s.effect === 'maze-walk' && s.sound === 'on');
  const expected = native.run(['--headless', '--seed', '1', '--keys', 'y25']).stdout;
  const text = await page.evaluate(() => window.introPage.consoleText);
  assert.equal(text.replace(/\r\n/g, '\n').trimEnd(), expected.trimEnd());

  // Paused, the frame holds; resumed, the show goes on.
  await page.keyboard.press('F9');
  await sleep(300);
  const held = await page.evaluate(() => window.introPage.frame);
  await sleep(700);
  assert.equal(await page.evaluate(() => window.introPage.frame), held);
  await page.keyboard.press('F6');
  await until(page, (s, before) => s.frame > before, 2000, held);
  await page.keyboard.press('F9');
  await sleep(500);
  assert.ok(await page.evaluate(() => window.introPage.frame) > held + 10);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a bad address says what is wrong, as the command line would, and plays nothing', async () => {
  const cases = [
    ['from=bogus', '?from needs one of maze-walk, logo-reveal, picture-show, rotozoom, ' +
                   'landscape, spinning-object, closing-screens, not bogus'],
    ['seed=abc', '?seed needs a whole number, not abc'],
    ['seed=-1&from=rotozoom', '?seed needs a whole number, not -1'],
    ['seed=', '?seed needs a whole number'],
    ['key=y25', 'unknown parameter ?key: did you mean ?keys?'],
    ['from=rotozoom%00x', '?from cannot hold a NUL (%00)'],
    ['keys=y%C3%A9', '?keys takes ASCII characters only, not yé'],
    ['verify=no', '?verify takes no value'],
    ['verify&from=rotozoom', '?verify takes no other parameter, not ?from'],
  ];
  for (const [query, message] of cases) {
    const page = await open(shared.browser, `${shared.site.url}?${query}`);
    await until(page, (s) => s.phase === 'failed');
    assert.equal(await page.$eval('#message', (m) => m.textContent), message);
    assert.equal(await page.evaluate(() => window.introPage.framesShown), 0, query);
    await page.close();
  }
});

test('?from starts at its effect with the keys of ?keys, and F2 goes on to the next', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1&keys=y25&from=Rotozoom`);
  await until(page, (s) => s.effect === 'rotozoom' && s.framesShown > 10);
  const timeline = native.run(['--headless', '--seed', '1', '--keys', 'y25', '--timeline']).stdout;
  const first = (name) => Number(timeline.match(new RegExp(`^${name}\\s+(\\d+)`, 'm'))[1]);
  assert.ok(await page.evaluate(() => window.introPage.frame) >= first('rotozoom'));
  await page.keyboard.press('F2');
  await until(page, (s, landscape) => s.effect === 'landscape' && s.frame >= landscape, 10000,
              first('landscape'));

  // The button makes the picture fill the screen; a double-click on it gives the page back.
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
  await page.waitForFunction(() => document.getElementById('stage').getBoundingClientRect().height === window.innerHeight);
  await page.mouse.click(400, 300, {clickCount: 2});
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('on a touch screen a row of keys answers the questions', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  await until(page, (s) => s.phase === 'waiting');
  assert.equal(await page.$eval('#touch', (row) => getComputedStyle(row).display), 'none');
  await page.touchscreen.tap(400, 300);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('touch')).display !== 'none');
  for (const key of ['Y', '2', '5']) {
    const box = await page.evaluate((k) => {
      const button = [...document.querySelectorAll('#touch button')].find((b) => b.textContent === k);
      const r = button.getBoundingClientRect();
      return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    }, key);
    await page.touchscreen.tap(box.x, box.y);
  }
  await until(page, (s) => s.effect === 'maze-walk');
  assert.match(await page.evaluate(() => window.introPage.consoleText), /Irq\? \(2,3,5,7,11,12,15\) 5/);
  await page.close();
});

test('the closing screens play to the last frame, with their sound and no gap, and the page says so', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1&keys=y25&from=closing-screens`);
  await until(page, (s) => s.phase === 'playing');
  await page.click('#screen');  // the browser's leave to play sound
  await until(page, (s) => s.sound === 'on' && s.played > 0);
  native.checkPlayed('y25', await native.heard(page, 3 * 4096));
  await until(page, (s) => s.phase === 'ended' && s.exitCode === 0, 120000);
  const last = native.run(['--headless', '--seed', '1', '--keys', 'y25', '--timeline']).stdout
      .match(/^closing-screens\s+\d+\s+(\d+)/m)[1];
  await until(page, (s, frame) => s.frame === frame, 5000, Number(last));
  const s = await page.evaluate(() => window.introPage);
  assert.equal(s.sound, 'on');
  assert.equal(s.underruns, 0);
  assert.ok(s.played > 10 * s.soundRate, `${s.played} frames played`);
  assert.match(await page.$eval('#help', (h) => h.textContent), /The show has ended/);
  assert.deepEqual(page.errors, []);
  await page.close();
});
