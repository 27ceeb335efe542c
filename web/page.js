// The page's host for the show (src/web runs it): draws each frame on the canvas with the
// window's sharp scaling plan when its sound is heard, plays the card's output through an
// AudioWorklet at the card's own rate, turns keys and buttons into the show's keys and the
// host's controls, and runs the show in the time between the browser's own events.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const params = new URLSearchParams(location.search);

  // What the page is doing, for the curious and for the browser tests.
  const state = {
    phase: 'loading',  // loading, playing, waiting (for a key), ended, verifying, verified, failed
    framesShown: 0,
    frame: -1,         // the number of the frame on the canvas
    effect: '',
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

  // --- Messages ------------------------------------------------------------------------------

  function say(text) {
    $('message').textContent = text;
  }

  const helpWhilePlaying =
      'F9 pause · F6 step · F2 next effect · F7 F8 volume · F4 mute · Alt+Enter fullscreen';
  function playingHelp() {
    return state.sound === 'off' ? `Click for sound · ${helpWhilePlaying}` : helpWhilePlaying;
  }
  function help(text) {
    $('help').textContent = text;
  }

  // --- The picture ---------------------------------------------------------------------------

  // Frames waiting for their moment, in order: {image, at} with `at` on the page's clock.
  const queue = [];
  let shown = null;  // the ImageData on the canvas
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  const prescaled = document.createElement('canvas');
  const prescaledContext = prescaled.getContext('2d');
  let module = null;
  let planFor = '';
  let plan = null;

  // The window's plan (src/host/shared/scaling.h): whole factors by nearest neighbour, then
  // one linear step to the largest 4:3 rectangle, so a pixel edge is blended at most once.
  function planOf(width, height, output) {
    const key = `${width}x${height}>${output.width}x${output.height}`;
    if (key === planFor) return plan;
    const out = module._malloc(7 * 4);
    module._web_plan(width, height, output.width, output.height, out);
    const v = module.HEAP32.subarray(out >> 2, (out >> 2) + 7);
    plan = {pw: v[0], ph: v[1], x: v[2], y: v[3], w: v[4], h: v[5], linear: v[6] === 1};
    module._free(out);
    planFor = key;
    return plan;
  }

  // The picture of a slot (src/web/page_show.h) into an image of ours, one for each size.
  const images = {};
  function draw(slot, width, height) {
    const key = `${width}x${height}`;
    const image = images[key] || (images[key] = new ImageData(width, height));
    const rgba = module._web_rgba(slot);
    image.data.set(module.HEAPU8.subarray(rgba, rgba + width * height * 4));
    shown = image;
    drawOn(context, image);
  }

  // Scales `image` into `target`'s canvas by the plan, black around it.
  function drawOn(target, image) {
    if (source.width !== image.width || source.height !== image.height) {
      source.width = image.width;
      source.height = image.height;
    }
    sourceContext.putImageData(image, 0, 0);
    const p = planOf(image.width, image.height, target.canvas);
    if (prescaled.width !== p.pw || prescaled.height !== p.ph) {
      prescaled.width = p.pw;
      prescaled.height = p.ph;
    }
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(source, 0, 0, p.pw, p.ph);
    // The bars stay black until the plan changes: the picture covers the rest every time.
    if (target.canvas.filledFor !== planFor) {
      target.fillStyle = '#000';
      target.fillRect(0, 0, target.canvas.width, target.canvas.height);
      target.canvas.filledFor = planFor;
    }
    target.imageSmoothingEnabled = p.linear;
    target.imageSmoothingQuality = 'low';  // bilinear
    target.drawImage(prescaled, p.x, p.y, p.w, p.h);
  }
  state.drawOn = drawOn;  // for the tests: a native frame drawn as the page draws its own

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width === width && canvas.height === height) return;
    canvas.width = width;
    canvas.height = height;
    if (shown && module) drawOn(context, shown);
  }
  new ResizeObserver(fitCanvas).observe(canvas);

  // --- The page's clock: performance.now() less the time held by pauses ----------------------

  let offset = 0;
  let frozenAt = 0;
  function now() {
    return state.paused ? frozenAt : performance.now() - offset;
  }

  // --- Sound ---------------------------------------------------------------------------------

  let audio = null;  // {context, node, gain, rate, ready}
  let volume = 1;
  let muted = false;
  let lastRate = 44100000;
  let outgoing = [];  // blocks made since the last post: [left, right]
  const kMostWaiting = 2;  // seconds of sound kept while the worklet starts

  function soundDelay() {
    if (!audio || state.sound !== 'on') return 0;
    const c = audio.context;
    return 1000 * ((c.outputLatency || 0) + (c.baseLatency || 0));
  }

  function setGain() {
    if (audio) audio.gain.gain.value = muted ? 0 : volume * volume;
    $('mute').setAttribute('aria-pressed', String(muted));
  }

  function openSound(rateMillihertz) {
    if (!window.AudioContext || !window.AudioWorkletNode) {
      state.sound = 'unavailable';
      return;
    }
    if (audio) audio.context.close();
    const rate = rateMillihertz / 1000;
    let c;
    try {
      // The card's own rate: the browser resamples it to the device.
      c = new AudioContext({sampleRate: rate, latencyHint: 'interactive'});
    } catch (e) {
      c = new AudioContext({sampleRate: Math.round(rate), latencyHint: 'interactive'});
    }
    const opened = {context: c, node: null, gain: c.createGain(), rate: rateMillihertz, waiting: []};
    audio = opened;
    state.sound = 'starting';
    state.soundRate = c.sampleRate;
    opened.gain.connect(c.destination);
    setGain();
    c.onstatechange = () => {
      if (audio !== opened) return;
      // Another tab or the system took the device, or it went away: ask for it again.
      if (c.state !== 'running' && c.state !== 'closed' && !state.paused) {
        c.resume().catch(() => {});
        state.sound = 'lost';
        say('The sound device is busy or gone; the show goes on, and its sound comes back with the device.');
      } else if (c.state === 'running' && state.sound === 'lost') {
        state.sound = 'on';
        say('');
      }
    };
    c.audioWorklet.addModule('sound_worklet.js').then(() => {
      if (audio !== opened) return;
      opened.node = new AudioWorkletNode(c, 'intro-sound',
                                         {numberOfInputs: 0, outputChannelCount: [2]});
      opened.node.port.onmessage = (event) => {
        state.played = event.data.played;
        state.underruns = event.data.underruns;
      };
      opened.node.connect(opened.gain);
      for (const block of opened.waiting) post(opened, block);
      opened.waiting = [];
      opened.node.port.postMessage({expecting: state.phase === 'playing'});
      if (state.sound === 'starting') state.sound = 'on';
    }, (error) => {
      if (audio !== opened) return;  // closed for a context at another rate
      state.sound = 'unavailable';
      say(`The sound cannot start (${error.message}); the show plays without it.`);
    });
    if (c.state !== 'running' && !state.paused) c.resume().catch(() => {});
  }

  // The blocks as one, for one message to the worklet.
  function joined(blocks) {
    if (blocks.length === 1) return blocks[0];
    let frames = 0;
    for (const [left] of blocks) frames += left.length;
    const left = new Float32Array(frames);
    const right = new Float32Array(frames);
    let at = 0;
    for (const [l, r] of blocks) {
      left.set(l, at);
      right.set(r, at);
      at += l.length;
    }
    return [left, right];
  }

  function post(target, [left, right]) {
    target.node.port.postMessage({left, right}, [left.buffer, right.buffer]);
  }

  // The first key or click is the browser's leave to play sound.
  function startSound() {
    if (audio || state.sound !== 'off') return;
    openSound(lastRate);
    if (state.phase === 'playing') help(playingHelp());
  }

  function takeSound(samples, rateMillihertz) {
    lastRate = rateMillihertz;
    if (!audio) return;
    if (audio.rate !== rateMillihertz) {
      flushSound();
      openSound(rateMillihertz);
    }
    const frames = samples.length / 2;
    const left = new Float32Array(frames);
    const right = new Float32Array(frames);
    for (let i = 0; i < frames; i++) {
      left[i] = samples[2 * i] / 32768;
      right[i] = samples[2 * i + 1] / 32768;
    }
    outgoing.push([left, right]);
  }

  // Blocks go to the worklet together, once each time the show hands the page its thread.
  function flushSound() {
    if (!audio || outgoing.length === 0) {
      outgoing = [];
      return;
    }
    if (audio.node) {
      post(audio, joined(outgoing));
    } else {
      audio.waiting.push(...outgoing);
      let seconds = 0;
      for (const [left] of audio.waiting) seconds += left.length / audio.context.sampleRate;
      while (seconds > kMostWaiting) seconds -= audio.waiting.shift()[0].length / audio.context.sampleRate;
    }
    outgoing = [];
  }

  function tellWorklet(message) {
    if (audio && audio.node) audio.node.port.postMessage(message);
  }

  // --- The show's thread ---------------------------------------------------------------------

  const Wait = {Frame: 0, Key: 1, Busy: 2};
  let waiting = null;  // {why, wakeUp}
  const channel = new MessageChannel();
  channel.port1.onmessage = () => wake(Wait.Busy);

  function wake(why) {
    if (!waiting || waiting.why !== why) return;
    const {wakeUp} = waiting;
    waiting = null;
    wakeUp();
    flushSound();
  }

  function setPhase(phase) {
    if (state.phase === phase) return;
    state.phase = phase;
    tellWorklet({expecting: phase === 'playing'});
    if (phase === 'waiting') {
      help(state.sound === 'off'
               ? 'Answer with the keyboard (Y, N, the digits, Enter): your first key also starts the sound.'
               : 'Answer with the keyboard (Y, N, the digits, Enter).');
    } else if (phase === 'playing') {
      help(playingHelp());
    }
  }

  const page = {
    frame(slot, width, height, number, picture, showAt) {
      queue.push({slot, width, height, number, picture, at: showAt - offset + soundDelay()});
    },
    sound(samples, rateMillihertz) {
      takeSound(samples, rateMillihertz);
    },
    console(text) {
      state.consoleText += text;
      $('console').textContent = state.consoleText;
    },
    effect(name) {
      state.effect = name;
    },
    wait(why, milliseconds, wakeUp) {
      waiting = {why, wakeUp};
      flushSound();
      keepTicking();
      if (why === Wait.Busy) channel.port2.postMessage(0);
      setPhase(why === Wait.Key ? 'waiting' : 'playing');
    },
    ended(code, fault) {
      setPhase('ended');
      help('The show has ended. Reload the page to play it again.');
      if (fault) say(`The show stopped: ${fault}`);
      state.exitCode = code;
      keepTicking();  // for the frames still to be drawn
    },
  };

  // At each display frame while the show runs: the frame that is due, then the show's turn.
  // Paused, or at a question or the end once the frames before it are drawn, the page rests
  // until a key or a button: a page that asks for every display frame costs Chromium a few % of a core.
  let ticking = false;
  function keepTicking() {
    if (ticking || !module) return;
    ticking = true;
    requestAnimationFrame(tick);
  }

  function tick() {
    ticking = false;
    if (!state.paused) {
      const t = now();
      let due = null;
      while (queue.length && queue[0].at <= t) due = queue.shift();
      if (due) show(due);
      wake(Wait.Frame);
    }
    const resting = queue.length === 0 &&
                    (state.phase === 'ended' || (waiting && waiting.why === Wait.Key));
    if (!state.paused && !resting) keepTicking();
  }

  let shownPicture = -1;
  function show(item) {
    // A frame that shows the picture on the canvas again costs nothing.
    if (item.picture !== shownPicture) draw(item.slot, item.width, item.height);
    shownPicture = item.picture;
    if (!state.firstDrawn) state.firstDrawn = performance.now();
    state.framesShown++;
    state.frame = item.number;
  }

  // --- Controls ------------------------------------------------------------------------------

  // Not while a question waits: the show stands still then anyway, and its wait does not count.
  function togglePause() {
    if (state.phase !== 'playing' && !state.paused) return;
    if (!state.paused) {
      frozenAt = now();
      state.paused = true;
      if (audio) audio.context.suspend();
    } else {
      const before = offset;
      offset = performance.now() - frozenAt;
      state.paused = false;
      module._web_discount(offset - before);
      if (audio) audio.context.resume();
      keepTicking();
    }
    $('pause').setAttribute('aria-pressed', String(state.paused));
    $('pause').textContent = state.paused ? 'Resume' : 'Pause';
  }

  // While paused: the next frame, and the sound that goes with it left out.
  function step() {
    if (!state.paused || queue.length === 0) return;
    const next = queue.shift();
    const from = frozenAt;
    frozenAt = Math.max(frozenAt, next.at);
    show(next);
    if (audio && audio.node) {
      tellWorklet({drop: Math.round((frozenAt - from) * audio.context.sampleRate / 1000)});
    }
    // The show makes the frames after it while the page stands still.
    if (queue.length < 2 && waiting && waiting.why === Wait.Frame) {
      const {wakeUp} = waiting;
      waiting = null;
      wakeUp();
      flushSound();
    }
  }

  function skip() {
    if (state.phase !== 'playing') return;
    module._web_skip();
    // The user has left the effect: its frames and sound still queued are not worth playing.
    queue.length = 0;
    outgoing = [];
    tellWorklet({flush: true});
  }

  function changeVolume(by) {
    volume = Math.min(1, Math.max(0, Math.round((volume + by) * 10) / 10));
    muted = false;
    setGain();
    help(`Volume ${Math.round(volume * 100)} %`);
    setTimeout(() => { if (state.phase === 'playing') help(playingHelp()); }, 1500);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if ($('stage').requestFullscreen) {
      $('stage').requestFullscreen().catch(() => {});
    }
  }

  const hostKeys = {
    F9: togglePause, Pause: togglePause, F6: step, F2: skip,
    F7: () => changeVolume(-0.1), F8: () => changeVolume(0.1), F4: () => { muted = !muted; setGain(); },
  };

  // Keys the show can read that are not characters: scan code << 8 | ASCII, as the BIOS has them.
  const biosKeys = {
    Enter: 0x1C0D, Escape: 0x011B, Backspace: 0x0E08, Tab: 0x0F09,
    ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
    Home: 0x4700, End: 0x4F00, PageUp: 0x4900, PageDown: 0x5100, Insert: 0x5200, Delete: 0x5300,
  };

  function typeKey(key) {
    if (!module || state.phase === 'loading' || state.phase === 'ended') return false;
    if (key in biosKeys) {
      module._web_key(biosKeys[key]);
    } else if (key.length === 1 && key.charCodeAt(0) >= 32 && key.charCodeAt(0) < 127) {
      module._web_type(key.charCodeAt(0));
    } else {
      return false;
    }
    startSound();
    wake(Wait.Key);
    keepTicking();
    return true;
  }

  document.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.altKey) {
      toggleFullscreen();
      event.preventDefault();
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey) return;  // the browser's
    if (hostKeys[event.key]) {
      hostKeys[event.key]();
      event.preventDefault();
      return;
    }
    if (typeKey(event.key)) event.preventDefault();
  });

  $('pause').onclick = () => { startSound(); togglePause(); };
  $('step').onclick = step;
  $('next').onclick = () => { startSound(); skip(); };
  $('quieter').onclick = () => changeVolume(-0.1);
  $('louder').onclick = () => changeVolume(0.1);
  $('mute').onclick = () => { startSound(); muted = !muted; setGain(); };
  $('fullscreen').onclick = toggleFullscreen;
  canvas.addEventListener('dblclick', toggleFullscreen);
  canvas.addEventListener('click', startSound);

  // On a touch screen, the keys the questions take.
  const touch = $('touch');
  for (const key of ['Y', 'N', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'Enter']) {
    const button = document.createElement('button');
    button.textContent = key;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      typeKey(key === 'Enter' ? 'Enter' : key.toLowerCase());
    });
    touch.appendChild(button);
  }
  if (matchMedia('(pointer: coarse)').matches) document.body.classList.add('touch');
  window.addEventListener('touchstart', () => document.body.classList.add('touch'), {once: true});

  // --- Start ---------------------------------------------------------------------------------

  // Without a show to play, the controls have nothing to do.
  function noControls() {
    for (const button of document.querySelectorAll('#bar button')) button.disabled = true;
  }

  function fail(text) {
    state.phase = 'failed';
    say(text);
    help('');
    noControls();
  }

  function copyString(text) {
    const size = module.lengthBytesUTF8(text) + 1;
    const at = module._malloc(size);
    module.stringToUTF8(text, at, size);
    return at;
  }

  async function verify() {
    state.phase = 'verifying';
    noControls();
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
    const line = module.UTF8ToString(module._web_verify(y25, n));
    module._free(y25);
    module._free(n);
    state.verifySeconds = (performance.now() - begin) / 1000;
    state.verify = line;
    state.phase = line.startsWith('verified') ? 'verified' : 'failed';
    console.log(line);
    say(line);
    help(`Checked in ${state.verifySeconds.toFixed(2)} s.`);
  }

  function play() {
    const error = module.ccall(
        'web_configure', 'string', ['string', 'number', 'string', 'number', 'string'],
        [params.get('keys') || '', params.has('seed') ? 1 : 0, params.get('seed') || '',
         params.has('from') ? 1 : 0, params.get('from') || '']);
    if (error) {
      fail(error);
      return;
    }
    setPhase('playing');
    module.ccall('web_play', null, [], [], {async: true});
  }

  if (typeof WebAssembly !== 'object') {
    fail('This browser has no WebAssembly, which the show needs to run.');
    return;
  }

  if (!window.AudioContext || !window.AudioWorkletNode) {
    state.sound = 'unavailable';
    say(window.isSecureContext
            ? 'This browser has no Web Audio worklets: the show plays without sound.'
            : 'The page has no sound here: browsers give audio worklets only to https pages and localhost.');
  }
  // ?verify's module is the show without the unwinding that lets it wait for the page.
  const script = document.createElement('script');
  script.src = params.has('verify') ? 'intro-verify.js' : 'intro.js';
  script.onerror = () => fail(`The show did not load (${script.src} is missing from the site).`);
  script.onload = () => createIntro({page, print: (t) => console.log(t), printErr: (t) => console.error(t)})
      .then((loaded) => {
        module = loaded;
        fitCanvas();
        if (params.has('verify')) {
          verify().catch((e) => fail(`Verifying failed: ${e.message}`));
        } else {
          play();
        }
      }, (error) => fail(`The show did not load: ${error.message || error}`));
  document.body.appendChild(script);
})();
