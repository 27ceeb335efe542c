// The page's address, handed to the show's own reading of it (src/web/address.cpp), which
// answers in the command line's words; and whether it asks for ?verify, which loads a module
// of its own.

import {intro} from './wasm.js';

const params = new URLSearchParams(location.search);

export const verifying = params.has('verify');

// Sets the show up as the address asks; returns the line that says what is wrong with it, or ''.
// The address goes as the browser keeps it, encoded, so that a NUL or a character beyond ASCII
// reaches the reading whole.
export function configure() {
  return intro.ccall('web_configure', 'string', ['string'], [location.search.slice(1)]);
}

// The keys the address types before the start, or null when it gives none.
export function keys() {
  return params.get('keys');
}

// The address's seed, or null.
export function seed() {
  return params.get('seed');
}
