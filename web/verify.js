// ?verify: both shows played straight through against the digests that intro --verify uses,
// the second in a worker (verify_worker.js) while the page plays the first, and the line the
// native program prints.

import {help, say} from './messages.js';
import {state} from './state.js';
import {intro} from './wasm.js';

function copyString(text) {
  const size = intro.lengthBytesUTF8(text) + 1;
  const at = intro._malloc(size);
  intro.stringToUTF8(text, at, size);
  return at;
}

// One show's verdict's text, played by the page's own module.
function verifyHere(keys, digests) {
  const k = copyString(keys);
  const d = copyString(digests);
  const verdict = intro.UTF8ToString(intro._web_verify_show(k, d));
  intro._free(k);
  intro._free(d);
  return verdict;
}

// A worker that plays one show (verify_worker.js), once its module has loaded: its play(keys,
// digests) gives the verdict's text, or null when the worker failed. Null when there is none.
function startWorker() {
  let worker;
  try {
    worker = new Worker('verify_worker.js');
  } catch (error) {
    return Promise.resolve(null);
  }
  let answer = null;
  const ready = new Promise((resolve) => {
    worker.onmessage = ({data}) => {
      if (data.ready) {
        resolve(true);
      } else {
        answer?.(data.verdict ?? null);
        resolve(false);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      answer?.(null);
      resolve(false);
    };
  });
  return ready.then((started) => {
    if (!started) {
      worker.terminate();
      return null;
    }
    return {
      play: (keys, digests) => {
        const verdict = new Promise((resolve) => { answer = resolve; });
        worker.postMessage({keys, digests});
        return verdict.finally(() => worker.terminate());
      },
    };
  });
}

export async function verify() {
  state.phase = 'verifying';
  help('Verifying: both shows, every frame and the sound, as fast as this browser goes…');
  const shows = ['y25', 'n'];
  const worker = startWorker();
  const texts = await Promise.all(shows.map(async (keys) => {
    const response = await fetch(`digests/seed1-${keys}.txt`);
    if (!response.ok) throw new Error(`digests/seed1-${keys}.txt: ${response.status}`);
    return response.text();
  }));
  // Drawn before the page is busy for a second or two.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const helper = await worker;
  const begin = performance.now();
  // The second show in the worker, or here after the first when there is no worker.
  const second = helper ? helper.play(shows[1], texts[1]) : null;
  const first = verifyHere(shows[0], texts[0]);
  const a = copyString(first);
  const b = copyString((second && await second) ?? verifyHere(shows[1], texts[1]));
  const line = intro.UTF8ToString(intro._web_verify_line(a, b));
  intro._free(a);
  intro._free(b);
  state.verifySeconds = (performance.now() - begin) / 1000;
  state.verify = line;
  state.phase = line.startsWith('verified') ? 'verified' : 'failed';
  console.log(line);
  say(line);
  help(`Checked in ${state.verifySeconds.toFixed(2)} s.`);
}
