// The page's words to its visitor: the message over the picture (#message) and the help line
// in the bar (#help).

const message = document.getElementById('message');
const helpLine = document.getElementById('help');

export function say(text) {
  message.textContent = text;
}

export function help(text) {
  helpLine.textContent = text;
}

// A message that goes by itself after `milliseconds`, unless another has taken its place.
export function sayFor(text, milliseconds) {
  say(text);
  setTimeout(() => {
    if (message.textContent === text) say('');
  }, milliseconds);
}
