// Measures the page (not a test): what it transfers gzipped, how soon the first question is
// drawn, how fast ?verify runs, and how much of a core the page takes while the maze walk
// plays (its renderer, the GPU process, which composites even without a GPU, and the audio
// service), without the study view and with it. Medians of several runs; run it as
// `node tests/web/measure.js [RUNS]` (10 by default) after scripts/web.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const {siteDir, serve, launch, open, until} = require('./site.js');

const runs = Number(process.argv[2] || 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(path.join(siteDir, file))).length;
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

// The CPU time (user + system) of a process so far, in seconds.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime, stime in clock ticks
}

// Every process of a browser showing one page, by its type: the renderers (the page's and
// idle ones), the GPU process, which composites even without a GPU, the utilities and the
// browser itself, where headless Chromium runs its audio service.
function browserPids(browser) {
  const pids = [{pid: browser.process().pid, type: 'browser'}];
  const walk = (pid) => {
    for (const child of fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter(Boolean)) {
      const command = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8');
      const type = (command.match(/--type=([a-z-]+)/) || [, 'other'])[1];
      if (type !== 'zygote') pids.push({pid: child, type});
      walk(child);
    }
  };
  walk(browser.process().pid);
  return pids;
}

// How much of a core the browser's processes take, in all and by type, over ten seconds of the
// maze walk with its sound at the page `url` (whose keys answer the questions; a click is the
// browser's leave to play sound).
async function playing(browser, url) {
  const page = await open(browser, url);
  await until(page, (s) => s.phase === 'playing' && s.framesShown > 0);
  await page.click('#screen');
  await until(page, (s) => s.effect === 'maze-walk' && s.sound === 'on' && s.framesShown > 30,
              20000);
  const pids = browserPids(browser);
  const before = pids.map(({pid}) => cpuSeconds(pid));
  const begin = performance.now();
  await sleep(10000);
  const seconds = (performance.now() - begin) / 1000;
  const used = {all: 0};
  pids.forEach(({pid, type}, j) => {
    const percent = 100 * (cpuSeconds(pid) - before[j]) / seconds;
    used[type] = (used[type] || 0) + percent;
    used.all += percent;
  });
  return used;
}

(async () => {
  // The page, its modules and the show's module: every script of the site but ?verify's.
  const play = ['index.html', 'intro.wasm', ...fs.readdirSync(siteDir).filter(
      (file) => file.endsWith('.js') && file !== 'intro-verify.js')];
  const playBytes = play.reduce((sum, file) => sum + gzipped(file), 0);
  const verifyBytes = gzipped('digests/seed1-y25.txt') + gzipped('digests/seed1-n.txt') +
                      gzipped('intro-verify.js') + gzipped('intro-verify.wasm');
  console.log(`transfer, gzipped: to play ${kb(playBytes)} (intro.wasm ${kb(gzipped('intro.wasm'))}), ` +
              `with what ?verify loads besides ${kb(playBytes + verifyBytes)}`);

  const site = await serve();
  const firsts = [];
  const verifies = [];
  const cpu = [];
  const studying = [];
  try {
    // Each in a browser of its own, so that the renderer measured has only the one page.
    const inBrowser = async (work) => {
      const browser = await launch();
      try {
        return await work(browser);
      } finally {
        await browser.close();
      }
    };
    for (let i = 0; i < runs; i++) {
      firsts.push(await inBrowser(async (browser) => {
        const page = await open(browser, `${site.url}?seed=1`);
        await until(page, (s) => s.firstDrawn > 0);
        return page.evaluate(() => window.introPage.firstDrawn);
      }));
      verifies.push(await inBrowser(async (browser) => {
        const page = await open(browser, `${site.url}?verify`);
        await until(page, (s) => s.phase === 'verified' || s.phase === 'failed', 120000);
        return page.evaluate(() => window.introPage.verifySeconds);
      }));
      // Ten seconds of the maze walk with its sound, and as long again with the study view open
      // beside it, in turn.
      cpu.push(await inBrowser((browser) => playing(browser, `${site.url}?seed=1&keys=y25`)));
      studying.push(await inBrowser((browser) => playing(browser,
                                                         `${site.url}?study&seed=1&keys=y25`)));
    }
  } finally {
    await site.close();
  }
  console.log(`first question drawn: ${median(firsts).toFixed(0)} ms after the page began to load`);
  console.log(`?verify: ${median(verifies).toFixed(2)} s for 274.2 s of show, ` +
              `${(274.2 / median(verifies)).toFixed(0)}x real time`);
  const of = (type, runs = cpu) => median(runs.map((used) => used[type] || 0)).toFixed(1);
  console.log(`while playing: the browser's processes take ${of('all')} % of one core ` +
              `(renderers ${of('renderer')}, GPU ${of('gpu-process')}, browser and audio ${of('browser')}, ` +
              `utilities ${of('utility')})`);
  // The runs in pairs, one just after the other, so that the machine's load of the moment
  // weighs on both alike.
  const more = median(studying.map((used, i) => used.all - cpu[i].all)).toFixed(1);
  console.log(`with the study view open: ${of('all', studying)} % (renderers ` +
              `${of('renderer', studying)}, GPU ${of('gpu-process', studying)}), the view ` +
              `${more} points more than without it in the same pair`);
  console.log(`(medians of ${runs} runs)`);
})();
