// A page that can be shared and kept: what a link preview and a browser's tab show of it, the
// effect chooser and the link to here, the volume of the last visit, the site kept for a visit
// without the network and installable, and what it says when opened from a file.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {test} = require('node:test');
const {siteDir, serve, open, until, shared: sharedSite} = require('./site.js');

const shared = sharedSite();

const isPng = (bytes) => bytes.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]));
const fetchBytes = async (url) => {
  const response = await fetch(url);
  assert.equal(response.status, 200, url);
  return Buffer.from(await response.arrayBuffer());
};

test('the page has a title, a description, link-preview tags, icons and a manifest whose files are there', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  const head = await page.evaluate(() => {
    const meta = (key) => document.querySelector(`meta[name="${key}"], meta[property="${key}"]`)?.content;
    const link = (rel) => [...document.querySelectorAll(`link[rel="${rel}"]`)].map((l) => l.href);
    return {title: document.title, description: meta('description'), ogTitle: meta('og:title'),
            ogImage: new URL(meta('og:image'), location.href).href, icons: link('icon'),
            touchIcon: link('apple-touch-icon'), manifest: link('manifest')[0]};
  });
  assert.match(head.title, /^intro: /);
  assert.ok(head.description.length > 50 && head.ogTitle);
  for (const url of [head.ogImage, ...head.icons, ...head.touchIcon]) assert.ok(isPng(await fetchBytes(url)), url);
  const manifest = JSON.parse(await fetchBytes(head.manifest));
  assert.equal(manifest.short_name, 'intro');
  for (const icon of manifest.icons) assert.ok(isPng(await fetchBytes(new URL(icon.src, head.manifest).href)));
  // Chromium's own judgement of whether the page can be installed as an app.
  await until(page, (s) => s.phase === 'waiting');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
  const cdp = await page.createCDPSession();
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after one visit the show plays with the network gone', async () => {
  const own = await serve();
  let serving = true;
  const page = await open(shared.browser, `${own.url}?seed=1`);
  try {
    await until(page, (s) => s.phase === 'waiting');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
    await own.close();
    serving = false;
    await page.goto(`${own.url}?seed=1&keys=n&from=rotozoom`);
    await until(page, (s) => s.effect === 'rotozoom' && s.framesShown > 10, 60000);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
    if (serving) await own.close();
  }
});

test('the effect chooser starts the page there with the answers given, and the link to here is copied', async () => {
  await shared.browser.defaultBrowserContext().overridePermissions(
      shared.site.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await open(shared.browser, `${shared.site.url}?seed=1`);
  await until(page, (s) => s.phase === 'waiting');
  await page.click('#with-music');
  await until(page, (s) => s.effect === 'maze-walk');
  await Promise.all([page.waitForNavigation(), page.select('#effects', 'landscape')]);
  assert.equal(page.url(), `${shared.site.url}?keys=y25&seed=1&from=landscape`);
  await until(page, (s) => s.effect === 'landscape' && s.framesShown > 5, 60000);
  await page.click('#link');
  await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('Copied'));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
               `${shared.site.url}?keys=y25&seed=1&from=landscape`);
  // Enter at the questions is \r in the link, as ?keys writes it.
  await page.goto(`${shared.site.url}?seed=2`);
  await until(page, (s) => s.phase === 'waiting');
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('Enter');
    await until(page, (s, n) => (s.consoleText.match(/\r\n/g) || []).length >= n || s.effect !== '', 10000, i + 1);
  }
  await until(page, (s) => s.effect === 'maze-walk');
  await page.click('#link');
  await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('Copied'));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
               `${shared.site.url}?keys=%5Cr%5Cr%5Cr&seed=2&from=maze-walk`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the volume set on one visit is the volume of the next', async () => {
  const page = await open(shared.browser, `${shared.site.url}?seed=1&keys=n`);
  await until(page, (s) => s.effect === 'maze-walk');
  await page.keyboard.press('F7');
  await page.keyboard.press('F7');
  assert.equal(await page.$eval('#volume', (v) => v.textContent), 'Volume 80 %');
  await page.reload();
  await until(page, (s) => s.effect === 'maze-walk');
  assert.equal(await page.$eval('#volume', (v) => v.textContent), 'Volume 80 %');
  await page.keyboard.press('F8');
  await page.keyboard.press('F8');
  await page.close();
});

test('opened from a file, the page says to serve its folder', async () => {
  const page = await shared.browser.newPage();
  await page.goto(`file://${path.join(siteDir, 'index.html')}`);
  assert.match(await page.$eval('#message', (m) => m.textContent), /scripts\/web --serve/);
  await page.close();
});
