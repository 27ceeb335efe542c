// The sound card's output in the browser's audio thread: the page posts what the card has
// played, in blocks, ahead of time; this plays them in order at the context's rate (the card's,
// which the browser resamples to the device's), and says how much it has played and how often
// it found nothing queued while the show was running.
'use strict';

class IntroSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // [left, right] Float32Arrays
    this.offset = 0;   // into blocks[0]
    this.queued = 0;   // frames in blocks, less offset
    this.played = 0;
    this.underruns = 0;
    // Only while the show makes sound is an empty queue a gap: a question's wait leaves it
    // empty on purpose. Playing starts, and starts again after a gap, once a little is queued,
    // so that one late block is not one gap after another.
    this.expecting = false;
    this.primed = false;
    this.prime = Math.round(sampleRate * 0.04);
    this.sinceReport = 0;
    this.port.onmessage = (event) => {
      const m = event.data;
      if (m.left) {
        this.blocks.push([m.left, m.right]);
        this.queued += m.left.length;
      }
      if ('expecting' in m) {
        if (m.expecting && !this.expecting) this.primed = false;
        this.expecting = m.expecting;
      }
      if (m.drop) this.drop(m.drop);
      if (m.flush) this.drop(this.queued);
    };
  }

  drop(frames) {
    while (frames > 0 && this.blocks.length) {
      const take = Math.min(frames, this.blocks[0][0].length - this.offset);
      this.offset += take;
      this.queued -= take;
      frames -= take;
      if (this.offset === this.blocks[0][0].length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (!this.primed && (this.queued >= this.prime || !this.expecting)) this.primed = true;
    let at = 0;
    while (this.primed && at < left.length && this.blocks.length) {
      const [l, r] = this.blocks[0];
      const take = Math.min(left.length - at, l.length - this.offset);
      left.set(l.subarray(this.offset, this.offset + take), at);
      right.set(r.subarray(this.offset, this.offset + take), at);
      at += take;
      this.offset += take;
      this.queued -= take;
      if (this.offset === l.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    this.played += at;
    if (at < left.length) {
      left.fill(0, at);
      right.fill(0, at);
      if (this.expecting && this.primed) {
        this.underruns++;
        this.primed = false;
      }
    }
    this.sinceReport += left.length;
    if (this.sinceReport >= sampleRate / 4) {
      this.sinceReport = 0;
      this.port.postMessage({played: this.played, queued: this.queued, underruns: this.underruns});
    }
    return true;
  }
}

registerProcessor('intro-sound', IntroSound);
