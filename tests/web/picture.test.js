// The page's picture, pixel for pixel over the whole stage, against the native window's of
// the same frame at the same size: the first question, and a frame of the maze walk held by a
// pause, at the sizes of a laptop, a small window and a phone's high-density screen.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {open, until, shared: sharedSite} = require('./site.js');
const {compareWithNative, kTolerance} = require('./pictures.js');

const shared = sharedSite();

function assertSame(result, what) {
  assert.ok(!result.size, `${what}: ${result.size}`);
  assert.equal(result.over, 0,
               `${what}: ${result.over} of ${result.width}x${result.height} pixels differ by more ` +
               `than ${kTolerance} from the native window's, the first at ${JSON.stringify(result.at)} ` +
               `(the worst by ${result.worst})`);
}

test('the first question is drawn as the native window draws it', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  await until(page, (s) => s.phase === 'waiting' && s.frame >= 0);
  const frame = await page.evaluate(() => window.introPage.frame);
  // The line and buttons over the picture that say what to answer, out of the way.
  await page.$eval('#questions', (line) => { line.style.visibility = 'hidden'; });
  // Typed one key in ten seconds, the native show still asks its first question at that frame.
  assertSame(await compareWithNative(page, 'y25', frame, ['--type-interval', '10000']), 'the question');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a frame of the maze walk is the native window\'s at every size', async () => {
  const sizes = [
    {width: 800, height: 600, deviceScaleFactor: 1},
    {width: 1024, height: 768, deviceScaleFactor: 1},
    {width: 390, height: 700, deviceScaleFactor: 2},
  ];
  for (const viewport of sizes) {
    const page = await open(shared.browser, 'about:blank');
    await page.setViewport(viewport);
    await page.goto(`${shared.site.url}?seed=1&keys=y25`);
    await until(page, (s) => s.frame >= 400);
    await page.keyboard.press('F9');
    await until(page, (s) => s.paused);
    const frame = await page.evaluate(() => window.introPage.frame);
    assertSame(await compareWithNative(page, 'y25', frame),
               `frame ${frame} at ${viewport.width}x${viewport.height}x${viewport.deviceScaleFactor}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});
