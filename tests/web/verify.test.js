// ?verify: both shows, every frame and the sound, against the digests that intro --verify
// uses, with the line the native program prints.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {serve, launch, open, until} = require('./site.js');
const native = require('./native.js');

test('?verify plays both shows exactly as the digests have them', async () => {
  const site = await serve();
  const browser = await launch();
  try {
    const page = await open(browser, `${site.url}?verify`);
    await until(page, (s) => s.phase === 'verified' || s.phase === 'failed', 120000);
    const line = await page.evaluate(() => window.introPage.verify);
    assert.equal(line, native.run(['--verify']).stdout.trimEnd());
    assert.match(line, /^verified: /);
    assert.equal(await page.$eval('#message', (m) => m.textContent), line);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await site.close();
  }
});
