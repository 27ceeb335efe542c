// Plays whole shows with their sound in headless Chromium and counts the gaps (not a test: a
// long measurement). `node tests/web/soak.js [SHOWS] [--parallel] [--load]` after scripts/web:
// SHOWS whole y25 shows (10 by default), one after another or each in a browser of its own at
// once, with `--load` a headless native run writing PNG frames beside them the whole time, as a
// build would load the machine. Prints each show's gaps, its queue at the emptiest and the lead
// the page ended with. INTRO_SITE names another copy of the site to serve.
'use strict';

const {spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {serve, launch, open, until} = require('./site.js');
const native = require('./native.js');

const shows = Number(process.argv.find((a) => /^\d+$/.test(a)) || 10);
const parallel = process.argv.includes('--parallel');
const loaded = process.argv.includes('--load');

async function whole(site, index) {
  const browser = await launch();
  try {
    const page = await open(browser, `${site.url}?seed=1`);
    await until(page, (s) => s.phase === 'waiting');
    for (const key of ['y', '2', '5']) await page.keyboard.press(key);
    let lowest = Infinity;
    await until(page, (s) => s.sound === 'on');
    // The emptiest the queue was while the show made sound, from the worklet's reports.
    await page.exposeFunction('reportLowest', (ms) => { lowest = Math.min(lowest, ms); });
    await page.evaluate(() => setInterval(() => {
      if (window.introPage.phase === 'playing') window.reportLowest(window.introPage.lowest);
    }, 100));
    await until(page, (s) => s.phase === 'ended', 300000);
    const s = await page.evaluate(() => window.introPage);
    return {index, underruns: s.underruns, lowest, lead: s.lead, seconds: s.played / s.soundRate,
            errors: page.errors.length};
  } finally {
    await browser.close();
  }
}

(async () => {
  // INTRO_SITE: a copy of build/web/, to go on building while a long soak plays.
  const site = await serve(process.env.INTRO_SITE);
  // The native show writing PNG frames again and again while the shows play.
  let load = null;
  const frames = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-soak-'));
  // A copy of the program, which a build beside may replace while the shows play.
  const program = path.join(frames, 'intro');
  fs.copyFileSync(native.program, program);
  const again = () => {
    load = spawn(program, ['--headless', '--seed', '1', '--keys', 'y25', '--png', frames],
                 {stdio: 'ignore'});
    load.on('exit', () => { if (load) again(); });
  };
  if (loaded) again();
  try {
    // Each show's line as it ends; a show that could not be played to its end says why.
    const results = [];
    const one = (i) => whole(site, i).then((r) => {
      console.log(`show ${r.index}: ${r.underruns} gaps, ${r.seconds.toFixed(1)} s played, ` +
                  `the queue at least ${r.lowest.toFixed(0)} ms, the lead ${r.lead.toFixed(0)} ms` +
                  (r.errors ? `, ${r.errors} console errors` : ''));
      results.push(r);
    }, (error) => console.log(`show ${i}: not played to its end: ${error.message}`));
    if (parallel) {
      await Promise.all([...Array(shows).keys()].map((i) => one(i + 1)));
    } else {
      for (let i = 0; i < shows; i++) await one(i + 1);
    }
    console.log(`${results.reduce((n, r) => n + r.underruns, 0)} gaps in ${results.length} of ` +
                `${shows} whole shows${parallel ? ' played at once' : ''}` +
                `${loaded ? ' beside a native --png run' : ''}`);
  } finally {
    const running = load;
    load = null;
    if (running) running.kill();
    fs.rmSync(frames, {recursive: true, force: true});
    await site.close();
  }
})();
