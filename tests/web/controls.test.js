// The page's controls as a first-time visitor meets them: the questions' buttons, the sentence
// when the answers leave the card out of reach, keys as a browser has them (Tab, Enter and Space
// on a control, Space to pause), controls disabled where they cannot act, "Play again", a
// layout that never moves, and a phone in both orientations.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {open, until, shared: sharedSite} = require('./site.js');
const native = require('./native.js');

const shared = sharedSite();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const disabled = (page) => page.evaluate(() => Object.fromEntries(
    ['pause', 'step', 'next'].map((id) => [id, document.getElementById(id).disabled])));
const visible = (page, id) => page.$eval(`#${id}`, (e) => e.getClientRects().length > 0);
// The picture as laid out: the canvas holds it enlarged by whole factors, and a transform
// scales it to its place.
const canvasBox = (page) => page.$eval('#screen', (c) => {
  const r = c.getBoundingClientRect();
  return `${Math.round(r.width)}x${Math.round(r.height)}`;
});

test('"Play with music" answers y, 2, 5 on the PC, and the bar\'s controls wake once the show plays', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  await until(page, (s) => s.phase === 'waiting');
  assert.ok(await visible(page, 'questions'));
  assert.match(await page.$eval('#questions', (q) => q.textContent), /y, 2, 5 for the music.*n for silence/);
  assert.deepEqual(await disabled(page), {pause: true, step: true, next: true});
  await page.click('#with-music');
  await until(page, (s) => s.effect === 'maze-walk' && s.sound === 'on');
  const expected = native.run(['--headless', '--seed', '1', '--keys', 'y25']).stdout;
  assert.equal((await page.evaluate(() => window.introPage.consoleText)).replace(/\r\n/g, '\n'),
               expected.trimEnd().replace(/\r\n/g, '\n'));
  assert.equal(await visible(page, 'questions'), false);
  assert.deepEqual(await disabled(page), {pause: false, step: true, next: false});
  // A second into the show the player has read its rows: no word of missing music.
  await until(page, (s) => s.frame > 120);
  assert.equal(await page.evaluate(() => window.introPage.music), '');
  assert.equal(await page.$eval('#message', (m) => m.textContent), '');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('answers that leave the card where it is not say so once, with the port and IRQ they gave', async () => {
  // Enter's code 0Dh as the port digit: 200h + (0Dh - 30h) * 16 wraps to FFD0h; as the IRQ, 0.
  const cases = [['\r\r\r', 'port FFD0h, IRQ 0'], ['y35', 'port 230h, IRQ 5'], ['y2\r', 'port 220h, IRQ 0']];
  for (const [keys, where] of cases) {
    const page = await open(shared.browser,
                            `${shared.site.url}?seed=1&keys=${encodeURIComponent(keys)}`);
    await until(page, (s) => s.music === 'none', 20000);
    assert.equal(await page.$eval('#message', (m) => m.textContent),
                 `No music: the card was set at ${where}, where the player does not reach it. ` +
                 'Play again and answer y, 2, 5.');
    await page.close();
  }
  // "Play without a card" is silence asked for: nothing to say.
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  await until(page, (s) => s.phase === 'waiting');
  await page.click('#without-card');
  await until(page, (s) => s.effect === 'maze-walk' && s.frame > 120);
  assert.match(await page.evaluate(() => window.introPage.consoleText), /^Gus\? \(Y\/n\) N/);
  assert.equal(await page.evaluate(() => window.introPage.music), '');
  await page.close();
});

test('Tab moves among the controls with a visible focus and never reaches the PC; Enter works the one focused', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  await until(page, (s) => s.phase === 'waiting');
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return {id: e.id, outline: getComputedStyle(e).outlineStyle};
  });
  await page.keyboard.press('Tab');
  assert.deepEqual(await focused(), {id: 'with-music', outline: 'solid'});
  await page.keyboard.press('Tab');
  assert.equal((await focused()).id, 'without-card');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal((await focused()).id, 'with-music');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => window.introPage.consoleText), 'Gus? (Y/n) ');
  await page.keyboard.press('Enter');  // on "Play without a card"
  await until(page, (s) => s.effect === 'maze-walk');
  assert.match(await page.evaluate(() => window.introPage.consoleText), /^Gus\? \(Y\/n\) N\r\n$/);

  // Every control has a name a screen reader says.
  const snapshot = await page.accessibility.snapshot({interestingOnly: false});
  const unnamed = [];
  const walk = (node) => {
    if (node.role === 'button' && !node.name) unnamed.push(node);
    for (const child of node.children || []) walk(child);
  };
  walk(snapshot);
  assert.deepEqual(unnamed, []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Space pauses and resumes while the show plays; a focused button takes Space itself', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1&keys=n`);
  await until(page, (s) => s.effect === 'maze-walk' && s.frame > 30);
  await page.keyboard.press(' ');
  await until(page, (s) => s.paused);
  assert.equal(await page.$eval('#pause', (b) => b.textContent), 'Resume');
  assert.equal(await page.$eval('#step', (b) => b.disabled), false);
  const held = await page.evaluate(() => window.introPage.frame);
  await sleep(500);
  assert.equal(await page.evaluate(() => window.introPage.frame), held);
  await page.keyboard.press(' ');
  await until(page, (s, frame) => !s.paused && s.frame > frame + 10, 10000, held);
  assert.equal(await page.evaluate(() => window.introPage.effect), 'maze-walk');

  // Mute focused from the keyboard: Space mutes, and the bar says so in words in its place.
  const box = await canvasBox(page);
  await page.focus('#mute');
  await page.keyboard.press(' ');
  assert.equal(await page.$eval('#volume', (v) => v.textContent), 'Muted');
  assert.equal(await page.$eval('#mute', (b) => b.textContent), 'Unmute');
  assert.equal(await page.evaluate(() => window.introPage.paused), false);
  await page.keyboard.press('F8');
  assert.equal(await page.$eval('#volume', (v) => v.textContent), 'Volume 100 %');
  await page.keyboard.press('F7');
  assert.equal(await page.$eval('#volume', (v) => v.textContent), 'Volume 90 %');
  assert.equal(await canvasBox(page), box, 'the picture keeps its size');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the picture keeps its size from the questions to the end, at any window size', async () => {
  for (const [width, height] of [[1024, 768], [800, 600], [640, 480]]) {
    const page = await open(shared.browser, 'about:blank');
    await page.setViewport({width, height});
    await page.goto(`${shared.site.url}?seed=1&from=closing-screens`);
    await until(page, (s) => s.phase === 'waiting');
    const sizes = [await canvasBox(page)];
    await page.keyboard.press('n');
    await until(page, (s) => s.effect === 'closing-screens' && s.framesShown > 5, 60000);
    sizes.push(await canvasBox(page));
    for (const key of ['F7', 'F4', 'F4', 'F8', ' ']) {
      await page.keyboard.press(key);
      sizes.push(await canvasBox(page));
    }
    await page.keyboard.press(' ');
    await page.keyboard.press('F2');
    await until(page, (s) => s.phase === 'ended');
    sizes.push(await canvasBox(page));
    assert.equal(new Set(sizes).size, 1, `${width}x${height}: ${sizes}`);
    await page.close();
  }
});

test('at the end "Play again" plays the show anew without loading the page', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1&keys=n&from=closing-screens`);
  await until(page, (s) => s.effect === 'closing-screens' && s.framesShown > 5, 60000);
  assert.equal(await visible(page, 'end'), false);
  await page.keyboard.press('F2');  // the next effect of the last one is the end
  await until(page, (s) => s.phase === 'ended');
  assert.ok(await visible(page, 'end'));
  assert.deepEqual(await disabled(page), {pause: true, step: true, next: true});
  await page.evaluate(() => { window.notReloaded = true; });
  await page.click('#again');
  await until(page, (s) => s.effect === 'closing-screens' && s.framesShown > 5, 60000);
  assert.equal(await page.evaluate(() => window.notReloaded), true);
  assert.equal(await visible(page, 'end'), false);
  assert.match(await page.evaluate(() => window.introPage.consoleText), /^Gus\? \(Y\/n\) N\r\n$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('on a phone the keys wait with the questions only, every target is 44 px, and the picture fills the screen', async () => {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const page = await shared.browser.newPage();
    await page.setViewport({width, height, hasTouch: true, isMobile: true});
    await page.goto(`${shared.site.url}?seed=1`);
    await until(page, (s) => s.phase === 'waiting');
    await page.touchscreen.tap(width / 2, 40);
    await page.waitForFunction(() => document.getElementById('touch').getClientRects().length > 0);
    const help = await page.$eval('#help', (h) => h.textContent);
    assert.doesNotMatch(help, /F\d|Alt|keyboard|Click/, help);
    const small = await page.evaluate(() => [...document.querySelectorAll('button')]
        .filter((b) => b.getClientRects().length > 0)
        .map((b) => [b.textContent, b.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44).map(([name]) => name));
    assert.deepEqual(small, [], `${width}x${height}`);
    await page.tap('#with-music');
    await until(page, (s) => s.effect === 'maze-walk');
    assert.equal(await visible(page, 'touch'), false);
    assert.doesNotMatch(await page.$eval('#help', (h) => h.textContent), /F\d|Alt|Space/);
    // The 4:3 picture as large as the canvas's box allows, and that box as large as the bar
    // leaves: the whole width upright, the whole height on its side.
    const [w, h] = (await canvasBox(page)).split('x').map(Number);
    if (width < height) {
      assert.equal(w, width);
    } else {
      assert.equal(h, height);
      assert.ok(w >= Math.round(height * 4 / 3), `${w}x${h}`);
    }
    await page.close();
  }
});

test('the bar names the licence and links to it', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  assert.equal(await page.$eval('#licence', (l) => l.textContent), 'Free software, MIT licence');
  const href = await page.$eval('#licence a', (a) => a.href);
  const text = await (await fetch(href)).text();
  assert.match(text, /^MIT License/);
  await page.close();
});
