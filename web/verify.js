// ?verify: both shows played straight through in the page against the digests that
// intro --verify uses, and the line the native program prints.

import {help, say} from './messages.js';
import {state} from './state.js';
import {intro} from './wasm.js';

function copyString(text) {
  const size = intro.lengthBytesUTF8(text) + 1;
  const at = intro._malloc(size);
  intro.stringToUTF8(text, at, size);
  return at;
}

export async function verify() {
  state.phase = 'verifying';
  help('Verifying: both shows, every frame and the sound, as fast as this browser goes…');
  const texts = await Promise.all(['y25', 'n'].map(async (keys) => {
    const response = await fetch(`digests/seed1-${keys}.txt`);
    if (!response.ok) throw new Error(`digests/seed1-${keys}.txt: ${response.status}`);
    return response.text();
  }));
  // Drawn before the page is busy for a few seconds.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const begin = performance.now();
  const y25 = copyString(texts[0]);
  const n = copyString(texts[1]);
  const line = intro.UTF8ToString(intro._web_verify(y25, n));
  intro._free(y25);
  intro._free(n);
  state.verifySeconds = (performance.now() - begin) / 1000;
  state.verify = line;
  state.phase = line.startsWith('verified') ? 'verified' : 'failed';
  console.log(line);
  say(line);
  help(`Checked in ${state.verifySeconds.toFixed(2)} s.`);
}
