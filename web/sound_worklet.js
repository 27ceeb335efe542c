// The sound card's output in the browser's audio thread: the page posts what the card has
// played, in blocks, ahead of time; this plays them in order at the context's rate (the card's,
// which the browser resamples to the device's), and tells the page often how much it has
// played and holds, how loud it was and how often it found nothing queued while the show ran.
'use strict';

// A report to the page every this many frames (about 27 ms at the card's rates): while the tab
// is hidden and the browser draws no frames, these reports are what drives the show.
const kReportFrames = 1024;

class IntroSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // {left, right, first}: Float32Arrays, and where `left[0]` is in the card's output
    this.offset = 0;   // into blocks[0]
    this.queued = 0;   // frames in blocks, less offset
    this.lowest = 0;   // the fewest queued since the last report while the show made sound
                       // (-1: it made none)
    this.played = 0;
    this.underruns = 0;
    this.inGap = false;  // since an underrun, until playing starts again
    this.starved = 0;    // frames of a gap since the last report
    // Only while the show makes sound is an empty queue a gap: a question's wait leaves it
    // empty on purpose, and so does a skip, which flushes it. Playing starts, and starts again
    // after a gap or a flush, once a little is queued, so that one late block is not one gap
    // after another; an empty queue counts as a gap only once playing has started.
    this.expecting = false;
    this.primed = false;
    this.prime = Math.round(sampleRate * 0.04);
    this.sinceReport = 0;
    this.sumOfSquares = 0;  // of what was played since the last report
    // What a test asked to hear back: the next `frames` frames played, as the card's 16-bit
    // samples, with where they are in its output (the page's samples are x / 32768 exactly).
    this.capture = null;  // {frames, first, samples: Int16Array, at}
    this.port.onmessage = (event) => {
      const m = event.data;
      if (m.left) {
        this.blocks.push({left: m.left, right: m.right, first: m.first});
        this.queued += m.left.length;
      }
      if ('expecting' in m) {
        if (m.expecting && !this.expecting) this.primed = false;
        this.expecting = m.expecting;
      }
      if (m.drop) this.drop(m.drop);
      if (m.flush) {
        this.drop(this.queued);
        this.primed = false;
      }
      if (m.capture) this.capture = {frames: m.capture, first: -1, samples: new Int16Array(2 * m.capture), at: 0};
    };
  }

  drop(frames) {
    while (frames > 0 && this.blocks.length) {
      const take = Math.min(frames, this.blocks[0].left.length - this.offset);
      this.offset += take;
      this.queued -= take;
      frames -= take;
      if (this.offset === this.blocks[0].left.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
  }

  // Keeps `take` frames from `block` at `offset` in the capture, which starts again wherever
  // what is played is not the card's next frame (a skip, a step, a gap).
  keep(block, offset, take) {
    const c = this.capture;
    const first = block.first + offset;
    if (c.first < 0 || c.first + c.at !== first) {
      c.first = first;
      c.at = 0;
    }
    const n = Math.min(take, c.frames - c.at);
    for (let i = 0; i < n; i++) {
      c.samples[2 * (c.at + i)] = Math.round(block.left[offset + i] * 32768);
      c.samples[2 * (c.at + i) + 1] = Math.round(block.right[offset + i] * 32768);
    }
    c.at += n;
    if (c.at === c.frames) {
      this.port.postMessage({captured: {first: c.first, samples: c.samples}}, [c.samples.buffer]);
      this.capture = null;
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (!this.primed && (this.queued >= this.prime || !this.expecting)) {
      this.primed = true;
      this.inGap = false;
      this.lowest = this.queued;
    }
    let at = 0;
    while (this.primed && at < left.length && this.blocks.length) {
      const block = this.blocks[0];
      const take = Math.min(left.length - at, block.left.length - this.offset);
      const l = block.left.subarray(this.offset, this.offset + take);
      const r = block.right.subarray(this.offset, this.offset + take);
      left.set(l, at);
      right.set(r, at);
      for (let i = 0; i < take; i++) this.sumOfSquares += l[i] * l[i] + r[i] * r[i];
      if (this.capture) this.keep(block, this.offset, take);
      at += take;
      this.offset += take;
      this.queued -= take;
      if (this.offset === block.left.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    this.played += at;
    if (this.primed && this.expecting) this.lowest = Math.min(this.lowest, this.queued);
    if (at < left.length) {
      left.fill(0, at);
      right.fill(0, at);
      if (this.expecting && this.primed) {
        this.underruns++;
        this.primed = false;
        this.inGap = true;
      }
      if (this.inGap && this.expecting) this.starved += left.length - at;
    }
    this.sinceReport += left.length;
    if (this.sinceReport >= kReportFrames) {
      this.port.postMessage({
        played: this.played, queued: this.queued, lowest: this.expecting ? this.lowest : -1,
        underruns: this.underruns,
        starved: this.starved,
        // The root mean square of both channels, full scale 1.
        level: Math.sqrt(this.sumOfSquares / (2 * this.sinceReport)),
      });
      this.sinceReport = 0;
      this.sumOfSquares = 0;
      this.lowest = this.queued;
      this.starved = 0;
    }
    return true;
  }
}

registerProcessor('intro-sound', IntroSound);
