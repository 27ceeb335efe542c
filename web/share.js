// The address to a place in the show: the effect chooser (#effects), which starts the page
// at the effect chosen, and the link to the effect playing (#link), copied for sharing.

import * as address from './address.js';
import * as controls from './controls.js';
import {sayFor} from './messages.js';
import {state} from './state.js';
import {intro} from './wasm.js';

const chooser = document.getElementById('effects');
const linkButton = document.getElementById('link');

// The page's address that starts at `effect` (none: from power-on) with the answers given so
// far, so that the show there plays as it does here.
function addressAt(effect) {
  const params = new URLSearchParams();
  const keys = address.keys() ?? controls.answers();
  if (keys) params.set('keys', keys);
  if (address.seed() !== null) params.set('seed', address.seed());
  if (effect) params.set('from', effect);
  const query = params.toString();
  return `${location.origin}${location.pathname}${query ? `?${query}` : ''}`;
}

// The chooser's effects, as the show names them.
export function fill() {
  for (const name of intro.UTF8ToString(intro._web_effects()).split(',')) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name.replace(/-/g, ' ');
    chooser.appendChild(option);
  }
  chooser.disabled = false;
  linkButton.disabled = false;
}

chooser.addEventListener('change', () => {
  if (chooser.value) location.assign(addressAt(chooser.value));
});

linkButton.addEventListener('click', async () => {
  const link = addressAt(state.effect);
  try {
    await navigator.clipboard.writeText(link);
    sayFor(`Copied the link to here: ${link}`, 4000);
  } catch (e) {
    // No clipboard (a page on plain http, or permission refused): the link to copy by hand.
    sayFor(`The link to here: ${link}`, 10000);
  }
});
