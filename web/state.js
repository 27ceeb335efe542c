// What the page is doing, in one object for the curious and for the browser tests
// (window.introPage): each module keeps its own fields of it up to date.

export const state = {
  phase: 'loading',  // loading, playing, waiting (for a key), ended, verifying, verified, failed
  framesShown: 0,
  frame: -1,         // the number of the frame on the canvas
  effect: '',        // the effect playing; '' until the first, while the questions are asked
  music: '',         // 'none' once the show's answers have left the card where it is not
  paused: false,
  sound: 'off',      // off, starting, on, unavailable, lost
  soundRate: 0,
  played: 0,         // frames the worklet has played
  underruns: 0,
  verify: '',
  verifySeconds: 0,
  consoleText: '',
  firstDrawn: 0,     // when the first frame was drawn, in ms since the page began to load
};
window.introPage = state;
