// What every browser test needs: build/web/ served by a plain static server on 127.0.0.1 (MIME
// types and nothing else, as the simplest file host sends), and Debian's Chromium headless in a
// profile of its own, both stopped by the test.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const siteDir = path.resolve(__dirname, '../../build/web');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.json': 'application/json',
};

// Resolves to {url, close}. Only files under `dir` are served; anything else is 404.
function serve(dir = siteDir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
      });
    });
  });
}

// `asUsers`: with Chromium's own treatment of a hidden tab (its timers held back, its renderer
// given less time), for the tests of a hidden page; else the page runs at the display's pace
// also when no one looks at it.
async function launch({asUsers = false} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--window-size=800,640',
  ];
  if (!asUsers) args.push('--disable-background-timer-throttling', '--disable-renderer-backgrounding');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: {width: 800, height: 600},
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// A page of the site with its console errors gathered in page.errors.
async function open(browser, url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(url);
  return page;
}

// Waits until `predicate(window.introPage, arg)` holds in the page (where only `arg` is known
// of the test's values).
function until(page, predicate, timeout = 60000, arg = null) {
  return page.waitForFunction(`(${predicate})(window.introPage || {}, ${JSON.stringify(arg)})`,
                              {timeout, polling: 50});
}

// One site and one browser for the tests of a file: the fields of what it returns are set
// before the first test and closed after the last.
function shared() {
  const {before, after} = require('node:test');
  const both = {site: null, browser: null};
  before(async () => {
    both.site = await serve();
    both.browser = await launch();
  });
  after(async () => {
    await both.browser.close();
    await both.site.close();
  });
  return both;
}

module.exports = {siteDir, serve, launch, open, until, shared};
