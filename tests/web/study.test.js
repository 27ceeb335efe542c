// The study view: what it shows of a frame is the native --trace line of that very frame, in
// the panel's words, and the button and ?study open and close it.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const {test} = require('node:test');
const {open, until, shared: sharedSite} = require('./site.js');
const native = require('./native.js');

const shared = sharedSite();

// The native program's trace lines of the whole show, by frame number.
function nativeTrace(keys) {
  const out = execFileSync(native.program, ['--headless', '--seed', '1', '--keys', keys,
                                            '--trace', '-'],
                           {encoding: 'utf8', maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'ignore']});
  return out.trim().split('\n').map((line) => JSON.parse(line));
}

test('paused in the sphere, each frame stepped to shows its own trace line, a page flip in words', async () => {
  const trace = nativeTrace('y25');
  const page = await open(shared.browser, `${shared.site.url}?study&seed=1&keys=y25&from=spinning-object`);
  await until(page, (s) => s.effect === 'spinning-object' && s.study && s.framesShown > 2);
  await page.keyboard.press('Space');
  await until(page, (s) => s.paused);
  for (let step = 0; step < 4; step++) {
    const before = await page.evaluate(() => window.introPage.frame);
    await page.keyboard.press('F6');
    await until(page, (s, frame) => s.study.frame > frame, 10000, before);
    const {frame, trace: shown, events, panel, heading} = await page.evaluate(() => ({
      ...window.introPage.study,
      panel: [...document.querySelectorAll('#study-events li')].map((li) => li.textContent),
      heading: document.getElementById('study-frame').textContent,
    }));
    assert.deepEqual(shown, trace[frame], `frame ${frame}`);
    assert.deepEqual(panel, events);
    assert.match(heading, new RegExp(`^Frame ${frame} · .* · spinning-object$`));
    const line = trace[frame];
    if (line.video.page_flip) {
      const start = line.video.start_address.toString(16).toUpperCase().padStart(4, '0');
      assert.ok(panel.includes(`page flip to ${start}h`), `${frame}: ${panel}`);
    }
    if (line.interrupts.page_slips) assert.ok(panel.some((text) => text.includes('page slip')));
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('?frame=N holds the show on frame N, the frames known by hand in words, and , goes one back', async () => {
  const trace = nativeTrace('y25');
  const frames = [
    // Two notes in one tick, the song's first row.
    [22, ['A-2 on channel 3, instrument 8, volume 36, effect J37',
          'A-2 on channel 5, instrument 7, volume 10, effect D10']],
    // The sphere's first flip away from page 0, to the page 80 x 200 bytes on.
    [6961, ['page flip to 3E80h']],
    // The first closing screen's first fade step: FillPalette at level 0.
    [8782, ['765 DAC writes: entries 1-255', 'palette faded at level 0 of 32']],
  ];
  for (const [frame, words] of frames) {
    const page = await open(shared.browser, `${shared.site.url}?study&seed=1&keys=y25&frame=${frame}`);
    await until(page, (s, n) => s.paused && s.study && s.study.frame === n, 60000, frame);
    const {trace: shown, events} = await page.evaluate(() => window.introPage.study);
    assert.deepEqual(shown, trace[frame], `frame ${frame}`);
    for (const text of words) assert.ok(events.includes(text), `${frame}: ${text} in ${events}`);
    // The strip is the whole show, as long as the native one.
    assert.equal(await page.evaluate(() => window.introPage.surveyFrames), trace.length);
    if (frame === 6961) {
      // A click on the strip's middle goes to the frame there, in the same show.
      const box = await page.$eval('#study-strip', (e) => {
        const r = e.getBoundingClientRect();
        return {x: r.left + r.width / 2, y: r.top + r.height / 2};
      });
      await Promise.all([page.waitForNavigation(), page.mouse.click(box.x, box.y)]);
      const middle = Math.floor(trace.length / 2);
      await until(page, (s, n) => s.paused && s.study && Math.abs(s.study.frame - n) < 40, 60000,
                  middle);
      const at = await page.evaluate(() => window.introPage.study.frame);
      assert.deepEqual(await page.evaluate(() => window.introPage.study.trace), trace[at]);
    }
    if (frame === 8782) {
      // One back: the page again with the same show, run unseen to the frame before.
      await Promise.all([page.waitForNavigation(), page.keyboard.press(',')]);
      await until(page, (s) => s.paused && s.study && s.study.frame === 8781, 60000);
      assert.deepEqual(await page.evaluate(() => window.introPage.study.trace), trace[8781]);
      assert.match(await page.evaluate(() => location.search), /frame=8781/);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test('[ and ] go to the first frame of the effect before and of the next, as its buttons do; ' +
     'a frame typed goes there', async () => {
  const starts = native.effectStarts('y25');
  const page = await open(shared.browser, `${shared.site.url}?study&seed=1&keys=y25&frame=6961`);
  await until(page, (s) => s.paused && s.study && s.study.frame === 6961, 60000);
  assert.match(await page.$eval('#help', (h) => h.textContent),
               /, \. a frame .* \[ \] the previous, the next effect/);
  // Each a new page with the same show, held on the frame it went to.
  const moves = [
    [() => page.keyboard.press(']'), starts['closing-screens']],
    // From an effect's first frame, the one before it; from inside one, the one before that.
    [() => page.keyboard.press('['), starts['spinning-object']],
    [() => page.click('#study-effect-back'), starts.landscape],
    [() => page.click('#study-effect-on'), starts['spinning-object']],
    [async () => {
      await page.click('#study-goto');
      await page.keyboard.type('8782');
      await page.keyboard.press('Enter');
    }, 8782],
  ];
  for (const [move, frame] of moves) {
    await Promise.all([page.waitForNavigation(), move()]);
    await until(page, (s, n) => s.paused && s.study && s.study.frame === n, 60000, frame);
    assert.match(await page.evaluate(() => location.search), new RegExp(`&frame=${frame}$`));
  }
  assert.deepEqual(page.errors, []);
  await page.close();

  // Opened by its button the view has no survey of the show: ] goes by the effect's name.
  const playing = await open(shared.browser, `${shared.site.url}?seed=1&keys=y25`);
  await until(playing, (s) => s.effect === 'maze-walk' && s.framesShown > 5);
  await playing.click('#study-button');
  await Promise.all([playing.waitForNavigation(), playing.keyboard.press(']')]);
  await until(playing, (s, n) => s.paused && s.study && s.study.frame === n, 60000,
              starts['logo-reveal']);
  assert.deepEqual(playing.errors, []);
  await playing.close();
});

test('the Study button opens the view beside the picture and closes it again', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1&keys=y25`);
  await until(page, (s) => s.effect === 'maze-walk' && s.framesShown > 5);
  assert.equal(await page.$eval('#study', (e) => e.hidden), true);
  const wide = await page.$eval('#screen', (e) => e.clientWidth);
  await page.click('#study-button');
  await until(page, (s) => s.study && s.study.frame > 0);
  assert.equal(await page.$eval('#study-button', (e) => e.getAttribute('aria-pressed')), 'true');
  // Beside it: the picture's canvas is narrower, and the panel is right of it.
  const narrow = await page.$eval('#screen', (e) => e.clientWidth);
  assert.ok(narrow < wide, `${narrow} < ${wide}`);
  const [screenRight, studyLeft] = await page.evaluate(() => [
    document.getElementById('screen').getBoundingClientRect().right,
    document.getElementById('study').getBoundingClientRect().left]);
  assert.ok(screenRight <= studyLeft);
  // Six voices, each with its meter.
  assert.equal(await page.$$eval('#study-voices meter', (m) => m.length), 6);
  // Paused, the panel shows the frame on the canvas, though while playing it follows more slowly.
  await page.keyboard.press('Space');
  await until(page, (s) => s.paused && s.study.frame === s.frame, 5000);
  await page.click('#study-button');
  assert.equal(await page.$eval('#study', (e) => e.hidden), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});
