// The page's address: ?keys, ?seed and ?from handed to the show's own reading of them
// (src/web/address.cpp), which answers in the command line's words, and ?verify.

import {intro} from './wasm.js';

const params = new URLSearchParams(location.search);

export const verifying = params.has('verify');

// Sets the show up as the address asks; returns the line that says what is wrong with it, or ''.
export function configure() {
  return intro.ccall(
      'web_configure', 'string', ['string', 'number', 'string', 'number', 'string'],
      [params.get('keys') || '', params.has('seed') ? 1 : 0, params.get('seed') || '',
       params.has('from') ? 1 : 0, params.get('from') || '']);
}
