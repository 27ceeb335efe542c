// The page's host for the show (src/web runs it): loads the show's module and wires the
// picture, the sound, the controls, the address, the study view and ?verify to it; the show runs in the time
// between the browser's own events (show.js).

import * as address from './address.js';
import * as controls from './controls.js';
import {help, say} from './messages.js';
import {keepSite} from './offline.js';
import * as picture from './picture.js';
import * as share from './share.js';
import * as show from './show.js';
import * as sound from './sound.js';
import * as study from './study.js';
import {state} from './state.js';
import {intro, loaded} from './wasm.js';
import {verify} from './verify.js';

function fail(text) {
  state.phase = 'failed';
  say(text);
  help('');
  controls.disableAll();
}

function start() {
  const error = address.configure();
  if (error) {
    fail(error);
    return;
  }
  if (address.verifying) {
    controls.disableAll();
    verify().catch((e) => fail(`Verifying failed: ${e.message}`));
    return;
  }
  study.init();
  show.setPhase('playing');
  intro.ccall('web_play', null, [], [], {async: true});
}

// The show anew from power-on, as the address asks for it, without loading the page again.
function playAgain() {
  if (state.phase !== 'ended') return;
  say('');
  show.reset();
  picture.reset();
  sound.discard();
  start();
}

show.onChange(controls.update);
picture.onShown(study.shown);
controls.onAgain(playAgain);

if (location.protocol === 'file:') {
  // index.html says why nothing plays; a module script from a file runs only in a few browsers.
} else if (typeof WebAssembly !== 'object') {
  fail('This browser has no WebAssembly, which the show needs to run.');
} else {
  keepSite();
  sound.checkAvailable();
  // ?verify's module is the show without the unwinding that lets it wait for the page.
  const script = document.createElement('script');
  script.src = address.verifying ? 'intro-verify.js' : 'intro.js';
  script.onerror = () => fail(`The show did not load (${script.src} is missing from the site).`);
  script.onload = () => createIntro({page: show.calls, print: (t) => console.log(t),
                                     printErr: (t) => console.error(t)})
      .then((module) => {
        loaded(module);
        share.fill();
        start();
      }, (error) => fail(`The show did not load: ${error.message || error}`));
  document.body.appendChild(script);
}
