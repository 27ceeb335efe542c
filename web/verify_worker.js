// ?verify's second show, played in a worker of its own beside the page's first: the show keeps
// its state in its module, as a DOS program keeps it in its data segment, so two shows at once
// take two modules. Gets the show's keys and digests, sends back its verdict's text.
'use strict';

importScripts('intro-verify.js');

function copyString(intro, text) {
  const size = intro.lengthBytesUTF8(text) + 1;
  const at = intro._malloc(size);
  intro.stringToUTF8(text, at, size);
  return at;
}

// The module loads at once and says so: a worker starts only when the page's thread is free,
// so the page waits for that before it starts playing its own show.
const loading = createIntro({print: () => {}, printErr: (t) => console.error(t)});
loading.then(() => self.postMessage({ready: true}),
             (error) => self.postMessage({error: String(error && error.message || error)}));

self.onmessage = async ({data}) => {
  try {
    const intro = await loading;
    const keys = copyString(intro, data.keys);
    const digests = copyString(intro, data.digests);
    const verdict = intro.UTF8ToString(intro._web_verify_show(keys, digests));
    intro._free(keys);
    intro._free(digests);
    self.postMessage({verdict});
  } catch (error) {
    self.postMessage({error: String(error && error.message || error)});
  }
};
